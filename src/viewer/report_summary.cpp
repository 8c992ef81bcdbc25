/*
 * Condenses a report into the short texts and the failed state of one table row. SweepVerdictText
 * and SweepFailed both count through TallySweep, so the text and the state rest on the same
 * figures, while the median and time texts come straight from the readings.
 */
#include "viewer/report_summary.h"

#include <algorithm>
#include <vector>

#include "viewer/technologies.h"

namespace wexal::viewer {
namespace {

// The list must not be empty, or the even branch would read before its first element;
// SignalMedianText skips a technology without readings.
std::string MedianText(std::vector<int32_t> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    if (values.size() % 2 == 1) return std::to_string(values[middle]);
    // Summed in 64 bits so that two large values cannot overflow. For -64 and -63 the sum is -127;
    // division truncates to -63 and the odd remainder adds ".5".
    const int64_t twice = static_cast<int64_t>(values[middle - 1]) + values[middle];
    std::string text = std::to_string(twice / 2);
    if (twice % 2 != 0) {
        // Halves are shown, not rounded away: -63.5 lies between -63 and -64.
        if (twice < 0 && twice / 2 == 0) text = "-0";
        text += ".5";
    }
    return text;
}

}  // namespace

SweepTally TallySweep(const FtmSweep& sweep) {
    SweepTally tally;
    for (const FtmMeasurement& m : sweep.measurements) {
        ++tally.measurements;
        if (m.failed) ++tally.unread;
        if (m.verdict == Verdict::kPass) ++tally.passed;
        if (m.verdict == Verdict::kFail) ++tally.failed;
    }
    return tally;
}

bool SweepFailed(const FtmSweep& sweep) {
    const SweepTally tally = TallySweep(sweep);
    return sweep.entryFailed || tally.failed > 0 || tally.unread > 0;
}

std::string SweepVerdictText(const FtmSweep& sweep) {
    if (!sweep.present) return {};
    if (sweep.entryFailed) return "FTM not entered";
    const SweepTally tally = TallySweep(sweep);
    std::string text;
    // Only judged levels enter the total: 19 passes, 3 fails and 2 unread without a verdict give
    // "fail (3 of 22), 2 unread".
    if (tally.passed + tally.failed == 0) {
        text = std::to_string(tally.measurements - tally.unread) + " levels";
    } else if (tally.failed > 0) {
        text = "fail (" + std::to_string(tally.failed) + " of " + std::to_string(tally.passed + tally.failed) + ")";
    } else {
        text = "pass (" + std::to_string(tally.passed) + ")";
    }
    if (tally.unread > 0) text += ", " + std::to_string(tally.unread) + " unread";
    return text;
}

std::string SignalMedianText(const SignalSampling& sampling) {
    std::string text;
    for (const TechnologyInfo& info : kTechnologies) {
        std::vector<int32_t> rssi;
        for (const SignalReading& reading : sampling.readings) {
            // The first value is the RSSI for every technology in the table.
            if (reading.technology == info.technology && reading.values[0]) rssi.push_back(*reading.values[0]);
        }
        if (rssi.empty()) continue;
        if (!text.empty()) text += ", ";
        text += std::string(info.name) + " " + MedianText(std::move(rssi)) + " dBm";
    }
    return text;
}

std::string ReportTime(const Report& report) {
    if (report.identity.time) return report.identity.time->text;
    for (const SignalReading& reading : report.signal.readings) {
        if (!reading.time.empty()) return reading.time;
    }
    for (const FtmMeasurement& m : report.sweep.measurements) {
        if (!m.time.empty()) return m.time;
    }
    return {};
}

}  // namespace wexal::viewer
