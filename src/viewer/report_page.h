// The HTML page of one or more reports: one self-contained file (inline
// style and SVG, no script, no link to anything outside it; a content
// security policy keeps it that way in the browser) that a station's file
// share can serve and a printer can print.
#pragma once

#include <string>
#include <vector>

#include "viewer/report.h"

namespace wexal::viewer {

struct PageOptions {
    std::string title = "WEXAL reports";
    std::string generator;  // "wexal-report 1.0.0", shown at the foot
};

std::string RenderPage(const std::vector<Report>& reports, const PageOptions& options);

}  // namespace wexal::viewer
