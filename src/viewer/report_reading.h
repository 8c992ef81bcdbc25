// One report file's bytes read into a Report, the form told by the content:
// the XML document or the JSON report. Anything else is named as not a
// report, with nothing to show.
#pragma once

#include <optional>
#include <string_view>

#include "viewer/report.h"

namespace wexal::viewer {

Report ReadReport(std::string_view source, std::string_view bytes);

// A threshold for sweeps whose report gives levels without one (the XML
// report of a run without "-th"): the page then judges each level as the
// tool does, a level at or below the threshold passing.
void ApplyThreshold(int32_t threshold, Report* report);

}  // namespace wexal::viewer
