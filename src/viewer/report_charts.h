// The charts of one report: a chart per quantity of each technology that
// has readings, and a chart per mode and band of the FTM sweep with the
// channels along x, a line per antenna and bandwidth.
#pragma once

#include <vector>

#include "viewer/report.h"
#include "viewer/svg_plot.h"

namespace wexal::viewer {

struct TechnologyCharts {
    Technology technology;
    std::vector<Plot> plots;  // in the technology's quantity order
};

std::vector<TechnologyCharts> SignalCharts(const SignalSampling& sampling);

std::vector<Plot> SweepCharts(const FtmSweep& sweep);

}  // namespace wexal::viewer
