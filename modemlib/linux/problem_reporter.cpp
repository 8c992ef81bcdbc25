#include "problem_reporter.h"

#include "library_messages.h"
#include "qmi_settings.h"

namespace wexal::qmi {

void ProblemReporter::Report(const std::string& node, PortProblem problem) {
    if (problem == PortProblem::kNone) {
        reported_.clear();
        return;
    }
    const std::string line = DescribePortProblem(node, problem, TimeoutMs());
    if (line == reported_) return;
    reported_ = line;
    Say(line);
}

}  // namespace wexal::qmi
