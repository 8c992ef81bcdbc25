// The figures of a report's row in the summary table.
#pragma once

#include <optional>
#include <string>

#include "viewer/report.h"

namespace wexal::viewer {

struct SweepTally {
    int measurements = 0;
    int passed = 0;
    int failed = 0;
    int unread = 0;
};

SweepTally TallySweep(const FtmSweep& sweep);

// "pass (24)", "fail (3 of 24)", "8 levels", "FTM not entered", or empty
// when the report has no sweep.
std::string SweepVerdictText(const FtmSweep& sweep);
bool SweepFailed(const FtmSweep& sweep);

// The median RSSI of each technology with readings: "LTE -63 dBm".
std::string SignalMedianText(const SignalSampling& sampling);

// The report's own time, else its first sample's or measurement's.
std::string ReportTime(const Report& report);

}  // namespace wexal::viewer
