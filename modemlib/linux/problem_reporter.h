// Says why a port could not be used, once per port and reason, whichever
// protocol found it: the line a station's operator acts on (port_problem.h)
// goes to standard error and the tool's log (library_messages.h), and is
// not repeated while the port keeps failing the same way.
#pragma once

#include <string>

#include "port_problem.h"

namespace wexal::qmi {

class ProblemReporter {
public:
    // kNone (the port opened) forgets the last line, so a later failure is
    // said again.
    void Report(const std::string& node, PortProblem problem);

private:
    std::string reported_;  // the last line said
};

}  // namespace wexal::qmi
