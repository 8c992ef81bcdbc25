// The JSON report of "-json" (format version 1) read into a Report.
#pragma once

#include <string_view>

#include "viewer/report.h"

namespace wexal::viewer {

// `source` names the file in messages. A report whose JSON breaks off or
// holds a value of the wrong kind is named with the line of the fault; what
// was read of it before the fault is kept.
Report ReadJsonReport(std::string_view source, std::string_view bytes);

}  // namespace wexal::viewer
