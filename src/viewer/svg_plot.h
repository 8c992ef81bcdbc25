// One chart as inline SVG: axes with ticks and labels, one line per series,
// a mark per point, an optional threshold line. Marks carry their kind as a
// class ("mark sample", "mark pass", "mark fail", "mark level", "mark
// unread") and a title that shows the point's values on hover.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace wexal::viewer {

enum class MarkKind { kSample, kLevel, kPass, kFail, kUnread };

struct PlotPoint {
    double x = 0;
    std::optional<double> y;  // none: a point without a reading, marked on the axis
    MarkKind mark = MarkKind::kSample;
    std::string title;  // UTF-8, escaped when written
};

struct PlotSeries {
    std::string name;
    std::vector<PlotPoint> points;
};

struct Plot {
    std::string kind;   // data-kind of the chart: "signal" or "sweep"
    std::string title;  // UTF-8
    std::string xLabel;
    std::string yLabel;
    // When not empty, x is an index into these labels (channels, say);
    // otherwise x is a number.
    std::vector<std::string> xCategories;
    // When not empty, y is an index into these labels (verdicts only).
    std::vector<std::string> yCategories;
    std::vector<PlotSeries> series;
    std::optional<double> threshold;
    std::string thresholdLabel;
};

// The colour of series i, shared by the chart and its legend.
const char* SeriesColour(size_t index);

void AppendSvg(std::string* out, const Plot& plot);

}  // namespace wexal::viewer
