/*
 * Writes a chart as SVG text appended to a string. AppendSvg first lets FrameOf fit the value
 * ranges to the data, and the resulting Frame turns values into pixels for axes, threshold, lines
 * and marks alike, so that they line up. Later elements cover earlier ones, hence the order: axes,
 * threshold, then for each series its line and its marks. Coordinates and numeric tick labels go
 * through Number, titles and names through AppendHtml.
 */
#include "viewer/svg_plot.h"

#include <algorithm>
#include <cmath>

#include "viewer/html_text.h"

namespace wexal::viewer {
namespace {

// The plot area inside these margins runs from x 58 to 426 and from y 26 to 186; title, tick
// labels and axis names stand in the margins.
constexpr double kWidth = 440;
constexpr double kHeight = 230;
constexpr double kLeft = 58;
constexpr double kRight = 14;
constexpr double kTop = 26;
constexpr double kBottom = 44;

// One decimal at most, "-0" as "0": a coordinate or a tick value. Written
// by hand, since a page of a shift's reports holds millions of them.
std::string Number(double value) {
    // Rounding comes before the sign is looked at: -0.04 becomes 0 and prints as "0", while -63.27
    // becomes -633 and prints as "-63.3".
    const long long tenths = std::llround(value * 10);
    // Negating as unsigned is defined even for the smallest long long.
    const unsigned long long magnitude =
        tenths < 0 ? 0ULL - static_cast<unsigned long long>(tenths) : static_cast<unsigned long long>(tenths);
    char text[24];
    // Digits come out last to first, so the buffer is filled from its end; 24 bytes have room for
    // 19 digits, a point and a sign.
    char* end = text + sizeof text;
    char* at = end;
    if (magnitude % 10 != 0) {
        *--at = static_cast<char>('0' + magnitude % 10);
        *--at = '.';
    }
    unsigned long long whole = magnitude / 10;
    // Runs at least once, so that 0.5 keeps its leading zero.
    do {
        *--at = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (tenths < 0) *--at = '-';
    return std::string(at, end);
}

// 1, 2 or 5 times a power of ten, near a fifth of the span.
double TickStep(double span, int wanted) {
    // The span must be above zero, or the logarithm has no finite value. A span of 30 with 5 steps
    // wanted gives raw 6 and power 1; 1, 2 and 5 fall short, so the step is 10. A span of 17 gives
    // 3.4 and a step of 5.
    const double raw = span / wanted;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (raw <= factor * power) return factor * power;
    }
    return 10 * power;
}

struct Range {
    double low;
    double high;
};

// Px sends x.low to 58 and x.high to 426. Py runs the other way, since y grows downwards in SVG:
// y.low lands on 186 and y.high on 26. Both divide by the width of their range, which must not be
// zero.
struct Frame {
    Range x;
    Range y;
    double Px(double value) const { return kLeft + (value - x.low) / (x.high - x.low) * (kWidth - kLeft - kRight); }
    double Py(double value) const {
        return kHeight - kBottom - (value - y.low) / (y.high - y.low) * (kHeight - kTop - kBottom);
    }
};

Range Padded(double low, double high, bool integral) {
    // A lone value gets one unit on either side, since a range without width would make Px or Py
    // divide by zero.
    if (low == high) return {low - 1, high + 1};
    const double pad = (high - low) * 0.06;
    // Whole-number ranges are rounded outwards: 0 to 20 has a pad of 1.2 and becomes -2 to 22.
    return integral ? Range{std::floor(low - pad), std::ceil(high + pad)} : Range{low - pad, high + pad};
}

Frame FrameOf(const Plot& plot) {
    // The ends start out crossed, so the first value seen sets both. If they are still crossed
    // after the loops, there was no value, and 0 to 1 stands in.
    double xLow = 1e300, xHigh = -1e300, yLow = 1e300, yHigh = -1e300;
    for (const PlotSeries& series : plot.series) {
        for (const PlotPoint& point : series.points) {
            xLow = std::min(xLow, point.x), xHigh = std::max(xHigh, point.x);
            // A point without a reading widens x, because it is still marked on the axis, but
            // leaves y alone.
            if (point.y) yLow = std::min(yLow, *point.y), yHigh = std::max(yHigh, *point.y);
        }
    }
    // The threshold counts as data, which keeps its line inside the frame when the levels all lie
    // to one side of it.
    if (plot.threshold) yLow = std::min(yLow, *plot.threshold), yHigh = std::max(yHigh, *plot.threshold);
    if (xLow > xHigh) xLow = 0, xHigh = 1;
    if (yLow > yHigh) yLow = 0, yHigh = 1;
    Frame frame;
    // Categories sit on whole indices with half a slot on either side, so three of them span -0.5
    // to 2.5 whatever the points hold.
    frame.x = plot.xCategories.empty() ? Padded(xLow, xHigh, true)
                                       : Range{-0.5, static_cast<double>(plot.xCategories.size()) - 0.5};
    frame.y = plot.yCategories.empty() ? Padded(yLow, yHigh, false)
                                       : Range{-0.5, static_cast<double>(plot.yCategories.size()) - 0.5};
    return frame;
}

void AppendText(std::string* out, double x, double y, const char* anchor, const std::string& text,
                const char* cls = "tick") {
    *out += "<text class=\"" + std::string(cls) + "\" x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" text-anchor=\"" +
            anchor + "\">";
    AppendHtml(out, text);
    *out += "</text>";
}

void AppendLine(std::string* out, double x1, double y1, double x2, double y2, const char* cls) {
    *out += "<line class=\"" + std::string(cls) + "\" x1=\"" + Number(x1) + "\" y1=\"" + Number(y1) + "\" x2=\"" +
            Number(x2) + "\" y2=\"" + Number(y2) + "\"/>";
}

void AppendAxes(std::string* out, const Plot& plot, const Frame& frame) {
    const double bottom = kHeight - kBottom;
    const double right = kWidth - kRight;
    *out += "<g class=\"axes\">";
    // y ticks and grid
    if (!plot.yCategories.empty()) {
        for (size_t i = 0; i < plot.yCategories.size(); ++i) {
            const double y = frame.Py(static_cast<double>(i));
            AppendLine(out, kLeft, y, right, y, "grid");
            AppendText(out, kLeft - 6, y + 4, "end", plot.yCategories[i]);
        }
    } else {
        const double step = TickStep(frame.y.high - frame.y.low, 5);
        // Starts at the first multiple of the step inside the range. The small allowance keeps a
        // tick on the upper edge that repeated adding has pushed slightly past it.
        for (double v = std::ceil(frame.y.low / step) * step; v <= frame.y.high + 1e-9; v += step) {
            const double y = frame.Py(v);
            AppendLine(out, kLeft, y, right, y, "grid");
            AppendText(out, kLeft - 6, y + 4, "end", Number(v));
        }
    }
    // x ticks
    if (!plot.xCategories.empty()) {
        const size_t count = plot.xCategories.size();
        // A twelfth of the count, rounded up, so no more than 12 labels share the axis: 25
        // categories show every third, which makes 9.
        const size_t every = std::max<size_t>(1, (count + 11) / 12);
        for (size_t i = 0; i < count; i += every) {
            const double x = frame.Px(static_cast<double>(i));
            AppendLine(out, x, bottom, x, bottom + 4, "tick-mark");
            AppendText(out, x, bottom + 16, "middle", plot.xCategories[i]);
        }
    } else {
        // A step below 1 would put fractions on an axis whose range is rounded to whole numbers.
        const double step = std::max(1.0, TickStep(frame.x.high - frame.x.low, 6));
        for (double v = std::ceil(frame.x.low / step) * step; v <= frame.x.high + 1e-9; v += step) {
            const double x = frame.Px(v);
            AppendLine(out, x, bottom, x, bottom + 4, "tick-mark");
            AppendText(out, x, bottom + 16, "middle", Number(v));
        }
    }
    AppendLine(out, kLeft, kTop, kLeft, bottom, "axis");
    AppendLine(out, kLeft, bottom, right, bottom, "axis");
    AppendText(out, (kLeft + right) / 2, kHeight - 8, "middle", plot.xLabel, "label");
    *out += "<text class=\"label\" transform=\"translate(14 " + Number((kTop + bottom) / 2) +
            ") rotate(-90)\" text-anchor=\"middle\">";
    AppendHtml(out, plot.yLabel);
    *out += "</text></g>";
}

const char* MarkClass(MarkKind kind) {
    switch (kind) {
        case MarkKind::kSample: return "mark sample";
        case MarkKind::kLevel: return "mark level";
        case MarkKind::kPass: return "mark pass";
        case MarkKind::kFail: return "mark fail";
        case MarkKind::kUnread: return "mark unread";
    }
    return "mark";
}

// Takes pixels, not values. The shape is left open so that the title can go inside it, so a kind
// given another element here needs the matching closing tag at the end. The cross is two strokes,
// each 8 wide and 8 high, centred on the point.
void AppendMark(std::string* out, const PlotPoint& point, double x, double y) {
    const std::string cls = MarkClass(point.mark);
    const std::string px = Number(x), py = Number(y);
    switch (point.mark) {
        case MarkKind::kSample:  // filled with the series' colour by its group
            *out += "<circle class=\"" + cls + "\" cx=\"" + px + "\" cy=\"" + py + "\" r=\"2.2\">";
            break;
        case MarkKind::kLevel:
        case MarkKind::kPass:
            *out += "<circle class=\"" + cls + "\" cx=\"" + px + "\" cy=\"" + py + "\" r=\"4\">";
            break;
        case MarkKind::kFail:
            // A cross, so that a printout in grey still tells it from a pass.
            *out += "<path class=\"" + cls + "\" d=\"M" + Number(x - 4) + " " + Number(y - 4) + "l8 8m0 -8l-8 8\">";
            break;
        case MarkKind::kUnread:
            *out += "<rect class=\"" + cls + "\" x=\"" + Number(x - 3) + "\" y=\"" + Number(y - 3) +
                    "\" width=\"6\" height=\"6\">";
            break;
    }
    *out += "<title>";
    AppendHtml(out, point.title);
    *out += "</title>";
    *out += point.mark == MarkKind::kFail ? "</path>" : point.mark == MarkKind::kUnread ? "</rect>" : "</circle>";
}

// Points that share an x are set a little apart, series by series.
double Dodge(const Plot& plot, size_t series) {
    // A single series needs no shift, and the division below would be by zero.
    if (plot.xCategories.empty() || plot.series.size() < 2) return 0;
    // Three series give a width of 0.36 and shifts of -0.18, 0 and 0.18. The cap of 0.5, reached
    // from five series on, keeps neighbouring categories apart.
    const double width = std::min(0.5, 0.12 * static_cast<double>(plot.series.size()));
    return -width / 2 + width * static_cast<double>(series) / static_cast<double>(plot.series.size() - 1);
}

}  // namespace

const char* SeriesColour(size_t index) {
    static constexpr const char* kColours[] = {"#1f5fa8", "#c26a00", "#7a3f9d", "#2a8a8a", "#8a6d3b", "#555555"};
    // Colours repeat after the sixth, so series 6 looks like series 0.
    return kColours[index % (sizeof kColours / sizeof kColours[0])];
}

void AppendSvg(std::string* out, const Plot& plot) {
    const Frame frame = FrameOf(plot);
    size_t points = 0;
    // Counts points without a reading too, as they also get a mark.
    for (const PlotSeries& series : plot.series) points += series.points.size();
    *out += "<svg class=\"plot\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + Number(kWidth) + " " +
            Number(kHeight) + "\" width=\"" + Number(kWidth) + "\" height=\"" + Number(kHeight) + "\" data-kind=\"" +
            plot.kind + "\" data-points=\"" + std::to_string(points) + "\" role=\"img\" aria-label=\"";
    AppendHtml(out, plot.title);
    *out += "\">";
    AppendText(out, kLeft, 16, "start", plot.title, "title");
    AppendAxes(out, plot, frame);
    if (plot.threshold) {
        const double y = frame.Py(*plot.threshold);
        AppendLine(out, kLeft, y, kWidth - kRight, y, "threshold");
        AppendText(out, kWidth - kRight - 2, y - 4, "end", plot.thresholdLabel, "threshold-label");
    }
    const double axisY = kHeight - kBottom;
    for (size_t s = 0; s < plot.series.size(); ++s) {
        const PlotSeries& series = plot.series[s];
        const char* colour = SeriesColour(s);
        const double dodge = Dodge(plot, s);
        *out += "<g class=\"series\" fill=\"" + std::string(colour) + "\" data-series=\"";
        AppendHtml(out, series.name);
        *out += "\">";
        // The line joins neighbouring readings; a point without one, or a
        // step over a sample or channel the series lacks, breaks it.
        std::string path;
        // True while the previous point had a reading, so that the next may be joined to it with
        // "L"; otherwise "M" starts a new stretch.
        bool pen = false;
        double lastX = 0;
        size_t joined = 0;
        for (const PlotPoint& point : series.points) {
            if (!point.y) {
                pen = false;
                continue;
            }
            // Compares x before the shift: 3 to 4 is joined, 3 to 5 is not.
            if (pen && point.x - lastX > 1) pen = false;
            path += pen ? 'L' : 'M';
            path += Number(frame.Px(point.x + dodge));
            path += ' ';
            path += Number(frame.Py(*point.y));
            pen = true;
            lastX = point.x;
            ++joined;
        }
        // One point makes no line, and between verdict categories a line would have no meaning.
        if (joined > 1 && plot.yCategories.empty()) {
            *out += "<path class=\"trace\" fill=\"none\" stroke=\"" + std::string(colour) + "\" d=\"" + path + "\"/>";
        }
        for (const PlotPoint& point : series.points) {
            const double x = frame.Px(point.x + dodge);
            // A point without a reading rests on the x axis.
            AppendMark(out, point, x, point.y ? frame.Py(*point.y) : axisY);
        }
        *out += "</g>";
    }
    *out += "</svg>";
}

}  // namespace wexal::viewer
