/*
 * Turns the signal samples and sweep measurements of a report into Plot values with their points,
 * marks, labels and titles. Signal readings are filtered once for each quantity in kTechnologies,
 * so the chart order comes from that table and not from the report. Sweep measurements are first
 * grouped by mode and band, then split into series by antenna and bandwidth. Both functions only
 * read their argument; drawing is left to the caller.
 */
#include "viewer/report_charts.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "viewer/technologies.h"

namespace wexal::viewer {
namespace {

// "sample 12 (2026/12/31 9:7:3): -60 dBm"
std::string SampleTitle(const SignalReading& reading, const Quantity& quantity, int32_t value) {
    std::string title = "sample ";
    title += std::to_string(reading.sample);
    if (!reading.time.empty()) {
        title += " (";
        title += reading.time;
        title += ')';
    }
    title += ": ";
    title += std::to_string(value);
    title += ' ';
    title += quantity.unit;
    return title;
}

std::string MeasurementName(const FtmMeasurement& m) {
    std::string name = "RX" + std::to_string(m.antenna);
    // Only mode 3 shows a bandwidth; one that FtmBandwidthName has no name for falls back to the
    // word "bandwidth" and its number.
    if (m.mode == 3) {
        const std::string_view bandwidth = FtmBandwidthName(m.bandwidth);
        name += ", " + (bandwidth.empty() ? "bandwidth " + std::to_string(m.bandwidth) : std::string(bandwidth));
    }
    return name;
}

std::string MeasurementTitle(const FtmMeasurement& m) {
    std::string title = "channel " + std::to_string(m.channel) + ", " + MeasurementName(m) + ": ";
    // A failed measurement ends here, so its title has no level, verdict or time: "channel 300,
    // RX0: no reading".
    if (m.failed) return title + "no reading";
    if (m.level) title += std::to_string(*m.level) + " dBm";
    if (m.verdict != Verdict::kNone)
        title += std::string(m.level ? ", " : "") + (m.verdict == Verdict::kPass ? "pass" : "fail");
    if (!m.time.empty()) title += " (" + m.time + ")";
    return title;
}

MarkKind MarkOf(const FtmMeasurement& m) {
    if (m.failed) return MarkKind::kUnread;
    if (m.verdict == Verdict::kPass) return MarkKind::kPass;
    if (m.verdict == Verdict::kFail) return MarkKind::kFail;
    return MarkKind::kLevel;
}

std::string ModeBandTitle(int32_t mode, int32_t band) {
    const std::string_view name = FtmModeName(mode);
    return (name.empty() ? "mode " + std::to_string(mode) : std::string(name)) + ", band " + std::to_string(band);
}

}  // namespace

std::vector<TechnologyCharts> SignalCharts(const SignalSampling& sampling) {
    std::vector<TechnologyCharts> charts;
    for (const TechnologyInfo& info : kTechnologies) {
        TechnologyCharts technology{info.technology, {}};
        for (size_t q = 0; q < info.quantityCount; ++q) {
            const Quantity& quantity = info.quantities[q];
            Plot plot;
            plot.kind = "signal";
            plot.title = std::string(info.name) + " " + std::string(quantity.name);
            plot.xLabel = "sample (one a second)";
            plot.yLabel = std::string(quantity.name) + " (" + std::string(quantity.unit) + ")";
            PlotSeries series;
            series.name = plot.title;
            for (const SignalReading& reading : sampling.readings) {
                // The optional is tested before it is read below; a missing value leaves a gap in
                // the sample numbers, not a zero.
                if (reading.technology != info.technology || !reading.values[q]) continue;
                const int32_t value = *reading.values[q];
                series.points.push_back({static_cast<double>(reading.sample), value, MarkKind::kSample,
                                         SampleTitle(reading, quantity, value)});
            }
            // Empty quantities, and then technologies left without a plot, are dropped, so a
            // report without readings gives an empty list.
            if (series.points.empty()) continue;
            plot.series.push_back(std::move(series));
            technology.plots.push_back(std::move(plot));
        }
        if (!technology.plots.empty()) charts.push_back(std::move(technology));
    }
    return charts;
}

std::vector<Plot> SweepCharts(const FtmSweep& sweep) {
    // Charts in the order the sweep first reached each mode and band.
    std::vector<std::pair<int32_t, int32_t>> groups;
    // A linear search keeps the first-seen order, which a set would lose: (3,7), (1,2), (3,7)
    // gives the charts (3,7), (1,2).
    for (const FtmMeasurement& m : sweep.measurements) {
        if (std::find(groups.begin(), groups.end(), std::pair{m.mode, m.band}) == groups.end()) {
            groups.emplace_back(m.mode, m.band);
        }
    }
    std::vector<Plot> plots;
    for (const auto& [mode, band] : groups) {
        std::vector<const FtmMeasurement*> members;
        bool anyLevel = false;
        for (const FtmMeasurement& m : sweep.measurements) {
            if (m.mode != mode || m.band != band) continue;
            members.push_back(&m);
            anyLevel = anyLevel || m.level.has_value();
        }
        // The set sorts the channels and drops repeats, which the binary search for x further down
        // relies on.
        std::set<int32_t> channelSet;
        for (const FtmMeasurement* m : members) channelSet.insert(m->channel);
        const std::vector<int32_t> channels(channelSet.begin(), channelSet.end());

        Plot plot;
        plot.kind = "sweep";
        plot.title = ModeBandTitle(mode, band);
        plot.xLabel = "channel";
        for (int32_t channel : channels) plot.xCategories.push_back(std::to_string(channel));
        // One level anywhere in the group makes this a level chart for all its points; the
        // threshold line belongs only to that scale.
        if (anyLevel) {
            plot.yLabel = "level (dBm)";
            if (sweep.threshold) {
                plot.threshold = *sweep.threshold;
                plot.thresholdLabel = "threshold " + std::to_string(*sweep.threshold) + " dBm";
            }
        } else {
            // Verdicts without levels, as the XML report keeps a sweep with a threshold.
            plot.yLabel = "verdict";
            plot.yCategories = {"fail", "pass"};
        }
        std::map<std::tuple<int32_t, int32_t>, size_t> seriesIndex;  // antenna, bandwidth
        for (const FtmMeasurement* m : members) {
            const auto key = std::tuple{m->antenna, m->bandwidth};
            // The index passed in is the size before the push, so a new key points at the series
            // about to be added; for a known key emplace changes nothing.
            auto [it, added] = seriesIndex.emplace(key, plot.series.size());
            if (added) plot.series.push_back({MeasurementName(*m), {}});
            // x is the channel's position, not its number: with channels 100, 300 and 900, channel
            // 300 gets x = 1, matching xCategories.
            PlotPoint point;
            point.x =
                static_cast<double>(std::lower_bound(channels.begin(), channels.end(), m->channel) - channels.begin());
            // A point without a level, or without a verdict on a verdict chart, is given no y here
            // but still gets its mark and title.
            if (anyLevel) {
                if (m->level) point.y = *m->level;
            } else if (m->verdict != Verdict::kNone) {
                // The numbers match yCategories: index 0 is "fail", 1 is "pass".
                point.y = m->verdict == Verdict::kPass ? 1 : 0;
            }
            point.mark = MarkOf(*m);
            point.title = MeasurementTitle(*m);
            plot.series[it->second].points.push_back(std::move(point));
        }
        // A line runs along the channels, whatever order they were measured in.
        for (PlotSeries& series : plot.series) {
            // Stable, so repeated measurements of one channel keep the order in which the sweep
            // lists them.
            std::stable_sort(series.points.begin(), series.points.end(),
                             [](const PlotPoint& a, const PlotPoint& b) { return a.x < b.x; });
        }
        plots.push_back(std::move(plot));
    }
    return plots;
}

}  // namespace wexal::viewer
