// The XML report document of "-xml" ("WWANDevice" and its elements, with
// the names the tool has always written) read into a Report.
#pragma once

#include <string_view>

#include "viewer/report.h"

namespace wexal::viewer {

// `source` names the file in messages. The report keeps whatever was read
// before a fault; `problem` then says where and why reading stopped.
Report ReadXmlReport(std::string_view source, std::string_view bytes);

}  // namespace wexal::viewer
