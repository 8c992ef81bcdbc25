/*
 * Builds one self-contained HTML page from the reports by appending to a single string from top to
 * bottom. RenderPage writes the head and the counts, a summary table when there is more than one
 * report, then a section for each report with its problem, identity, signal charts and sweep.
 * Charts come from SignalCharts and SweepCharts and are drawn inline with AppendSvg. Markup goes
 * through Add and report text through AddText, a split that new code has to keep. Summary links
 * and section ids meet through Anchor, so both loops must use the same index.
 */
#include "viewer/report_page.h"

#include <string_view>

#include "viewer/html_text.h"
#include "viewer/report_charts.h"
#include "viewer/report_summary.h"
#include "viewer/svg_plot.h"
#include "viewer/technologies.h"

namespace wexal::viewer {
namespace {

// Written into the style element unescaped, so the text must not hold a closing style tag. Its
// class names have to match those written by the functions below, so a rename is due in both
// places. pre-wrap on .problem shows a newline in a message as a line break, unicode-bidi keeps
// right-to-left text in one cell from reordering its surroundings, and the print rules open the
// folded tables, which cannot be clicked on paper.
constexpr std::string_view kStyle = R"(
:root{color-scheme:light}
body{font:14px/1.4 "DejaVu Sans","Liberation Sans",Arial,sans-serif;margin:1.5em;color:#1a1a1a;background:#fff}
h1{font-size:1.5em;margin:0 0 .2em}h2{font-size:1.25em;margin:0 0 .5em;border-bottom:2px solid #1f5fa8}
h3{font-size:1.05em;margin:1.2em 0 .4em}h4{font-size:.95em;margin:.8em 0 .2em}
.v,td,th{unicode-bidi:isolate}
table{border-collapse:collapse;margin:.3em 0}th,td{padding:.2em .6em;text-align:left;vertical-align:top;border-bottom:1px solid #ddd}
th{background:#f1f4f8}
table.summary{width:100%}table.summary td.num{text-align:right;white-space:nowrap}table.summary td.file{overflow-wrap:anywhere}
table.identity th{width:12em;background:none;font-weight:normal;color:#555}
section.report{margin:1.5em 0 2.5em;page-break-inside:avoid}
.problem{background:#fff0ee;border-left:4px solid #c0392b;padding:.4em .7em;margin:.4em 0;white-space:pre-wrap}
.failed{color:#b02a1c;font-weight:bold}.passed{color:#1d7a33;font-weight:bold}
.note{color:#555}
.plots{display:flex;flex-wrap:wrap;gap:.5em 1.5em}
svg.plot{background:#fff;overflow:visible}
svg .axis{stroke:#333;stroke-width:1}svg .grid{stroke:#e4e4e4;stroke-width:1}svg .tick-mark{stroke:#333}
svg text{font:11px "DejaVu Sans","Liberation Sans",Arial,sans-serif;fill:#333}svg text.title{font-weight:bold;font-size:12px}
svg .trace{stroke-width:1.5}
svg .threshold{stroke:#c0392b;stroke-width:1.5;stroke-dasharray:6 4}svg text.threshold-label{fill:#c0392b}
svg .mark.level{fill:#1f5fa8}svg .mark.pass{fill:#2e9e4a;stroke:#1d6b31}
svg .mark.fail{stroke:#c0392b;stroke-width:2.2;fill:none}svg .mark.unread{fill:#fff;stroke:#777;stroke-width:1.5}
ul.legend{list-style:none;padding:0;margin:.2em 0;display:flex;gap:1.2em;flex-wrap:wrap;font-size:.9em}
ul.legend span.key{display:inline-block;width:18px;height:3px;margin-right:.4em;vertical-align:middle}
details{margin:.4em 0}summary{cursor:pointer;color:#1f5fa8}
footer{margin-top:2em;color:#777;font-size:.85em}
a{color:#1f5fa8}
@media print{body{margin:0;font-size:11px}a{color:inherit;text-decoration:none}
details::details-content{content-visibility:visible;display:block}summary{display:none}
section.report{page-break-before:always}section.report:first-of-type{page-break-before:auto}}
)";

// Appends as is, so it is for markup, numbers and constants of the program; text from a report
// goes through AddText, as a "<" in a model name would otherwise start a tag.
void Add(std::string* out, std::string_view text) { *out += text; }
void AddText(std::string* out, std::string_view text) { AppendHtml(out, text); }

// Counts from 1 to agree with the number in the summary: index 2 gives "report-3".
std::string Anchor(size_t index) { return "report-" + std::to_string(index + 1); }

// A report without a problem writes nothing. The closing sentence is for a recognised report
// alone, since AddReport shows no values for others; its newline depends on the pre-wrap style.
void AddProblem(std::string* out, const Report& report) {
    if (!report.problem) return;
    Add(out, "<p class=\"problem\" role=\"alert\">");
    AddText(out, report.problem->message);
    if (report.recognised) Add(out, "\nWhat was read before this point is shown below.");
    Add(out, "</p>");
}

// An absent value leaves no row, while a failed one keeps its row and shows the tool's failure
// text in the failed style.
void AddIdentityRow(std::string* out, std::string_view label, const std::optional<IdentityValue>& value) {
    if (!value) return;
    Add(out, "<tr><th>");
    AddText(out, label);
    Add(out, value->failed ? "</th><td class=\"v failed\">" : "</th><td class=\"v\">");
    AddText(out, value->text);
    Add(out, "</td></tr>");
}

// The calls fix the row order on the page, which differs from the field order in Identity; a new
// field stays invisible until it gets a row here.
void AddIdentity(std::string* out, const Identity& identity) {
    Add(out, "<table class=\"identity\">");
    AddIdentityRow(out, "Report time", identity.time);
    AddIdentityRow(out, "Computer manufacturer", identity.computerManufacturer);
    AddIdentityRow(out, "Computer model", identity.computerModel);
    AddIdentityRow(out, "Modem model", identity.modemModel);
    AddIdentityRow(out, "Modem manufacturer", identity.modemManufacturer);
    AddIdentityRow(out, "Firmware", identity.firmware);
    AddIdentityRow(out, "Firmware ID", identity.firmwareId);
    AddIdentityRow(out, "Boot version", identity.bootVersion);
    AddIdentityRow(out, "PRI version", identity.priVersion);
    AddIdentityRow(out, "Hardware revision", identity.hardwareRevision);
    AddIdentityRow(out, "Connection", identity.connection);
    AddIdentityRow(out, "Carrier", identity.carrier);
    AddIdentityRow(out, "Technology", identity.technology);
    AddIdentityRow(out, "Region", identity.region);
    AddIdentityRow(out, "GPS", identity.gps);
    AddIdentityRow(out, "Voice number", identity.voiceNumber);
    AddIdentityRow(out, "IMEI", identity.imei);
    AddIdentityRow(out, "ICCID", identity.iccid);
    AddIdentityRow(out, "Modem library", identity.modemLibrary);
    AddIdentityRow(out, "Written by", identity.writtenBy);
    if (identity.configurationFailed) {
        Add(out, "<tr><th>Configuration</th><td class=\"v failed\">Failed to get device configuration</td></tr>");
    }
    Add(out, "</table>");
}

void AddLegend(std::string* out, const Plot& plot) {
    // With one series there is nothing to tell apart.
    if (plot.series.size() < 2) return;
    Add(out, "<ul class=\"legend\">");
    for (size_t i = 0; i < plot.series.size(); ++i) {
        Add(out, "<li><span class=\"key\" style=\"background:");
        // The colour follows the series' position, so the legend must run through plot.series in
        // its own order.
        Add(out, SeriesColour(i));
        Add(out, "\"></span>");
        AddText(out, plot.series[i].name);
        Add(out, "</li>");
    }
    Add(out, "</ul>");
}

void AddFigure(std::string* out, const Plot& plot) {
    // The inline margin cancels the browser's own indent of a figure, and the content policy in
    // RenderPage has to allow style attributes for it.
    Add(out, "<figure style=\"margin:0\">");
    AppendSvg(out, plot);
    AddLegend(out, plot);
    Add(out, "</figure>");
}

void AddSignal(std::string* out, const SignalSampling& sampling) {
    if (!sampling.present) return;
    Add(out, "<h3>Signal strength</h3>");
    // With 57 samples seen, 60 requested and 3 failed, the line reads "57 samples of 60 asked for,
    // 3 not answered by the modem." The "of" part is left out when the counts agree or the request
    // is unknown.
    Add(out, "<p class=\"note\">" + std::to_string(sampling.sampleCount) + " samples");
    if (sampling.requestedSamples && *sampling.requestedSamples != sampling.sampleCount) {
        Add(out, " of " + std::to_string(*sampling.requestedSamples) + " asked for");
    }
    if (!sampling.failedSamples.empty()) {
        Add(out, ", <span class=\"failed\">" + std::to_string(sampling.failedSamples.size()) +
                     " not answered by the modem</span>");
    }
    Add(out, ".</p>");
    for (const TechnologyCharts& technology : SignalCharts(sampling)) {
        const TechnologyInfo& info = InfoOf(technology.technology);
        Add(out, "<h4>");
        AddText(out, info.name);
        Add(out, "</h4><div class=\"plots\" data-technology=\"");
        AddText(out, info.name);
        Add(out, "\">");
        for (const Plot& plot : technology.plots) AddFigure(out, plot);
        Add(out, "</div>");
    }
    // Without readings the counts above remain, but there is no table to fold away.
    if (sampling.readings.empty()) return;
    Add(out,
        "<details><summary>Values</summary><table><tr><th>Sample</th><th>Time</th><th>Technology</th><th>Values</th></"
        "tr>");
    for (const SignalReading& reading : sampling.readings) {
        const TechnologyInfo& info = InfoOf(reading.technology);
        Add(out, "<tr><td class=\"num\">" + std::to_string(reading.sample) + "</td><td>");
        AddText(out, reading.time);
        Add(out, "</td><td>");
        AddText(out, info.name);
        Add(out, "</td><td>");
        for (size_t q = 0; q < info.quantityCount; ++q) {
            // A quantity without a value is left out instead of shown as 0, which would pass for a
            // measured level.
            if (!reading.values[q]) continue;
            if (q > 0) Add(out, ", ");
            AddText(out, info.quantities[q].name);
            Add(out, " ");
            Add(out, std::to_string(*reading.values[q]));
            Add(out, " ");
            AddText(out, info.quantities[q].unit);
        }
        Add(out, "</td></tr>");
    }
    Add(out, "</table></details>");
}

// A failed entry suppresses the counts, threshold and note, but the charts and the table below
// depend only on the measurements themselves.
void AddSweep(std::string* out, const FtmSweep& sweep) {
    if (!sweep.present) return;
    Add(out, "<h3>FTM sweep</h3>");
    if (sweep.entryFailed) Add(out, "<p class=\"failed\">Failed to set the device to FTM: nothing was measured.</p>");
    if (sweep.exitFailed) Add(out, "<p class=\"failed\">Failed to take the device out of FTM.</p>");
    const SweepTally tally = TallySweep(sweep);
    if (!sweep.entryFailed) {
        Add(out, "<p class=\"note\">" + std::to_string(tally.measurements) + " measurements");
        // Pass and fail counts are shown only once there is a verdict; a fail count of 0 takes the
        // plain note style so that it is not marked red as a failure.
        if (tally.passed + tally.failed > 0) {
            Add(out, ": <span class=\"passed\">" + std::to_string(tally.passed) + " pass</span>, <span class=\"" +
                         (tally.failed > 0 ? "failed" : "note") + "\">" + std::to_string(tally.failed) +
                         " fail</span>");
        }
        if (tally.unread > 0)
            Add(out, ", <span class=\"failed\">" + std::to_string(tally.unread) + " without a reading</span>");
        Add(out, ".");
        // The bracket tells the reader that the limit was not part of the report file.
        if (sweep.threshold) {
            Add(out, " Threshold " + std::to_string(*sweep.threshold) + " dBm" +
                         (sweep.thresholdFromReport ? "" : " (given to wexal-report)") +
                         "; a level at or below it passes.");
        }
        // Taken over the whole sweep: the note is due only if at least one verdict exists and no
        // measurement has a level, so one level anywhere suppresses it.
        bool levels = false, verdictOnly = false;
        for (const FtmMeasurement& m : sweep.measurements) {
            levels = levels || m.level.has_value();
            verdictOnly = verdictOnly || (!m.level && m.verdict != Verdict::kNone);
        }
        if (verdictOnly && !levels) {
            Add(out,
                " This report holds the verdicts only: the XML report keeps no level or threshold when a "
                "threshold is given.");
        }
        Add(out, "</p>");
    }
    const std::vector<Plot> plots = SweepCharts(sweep);
    if (!plots.empty()) {
        Add(out, "<div class=\"plots\">");
        for (const Plot& plot : plots) AddFigure(out, plot);
        Add(out, "</div>");
    }
    if (sweep.measurements.empty()) return;
    Add(out,
        "<details><summary>Measurements</summary><table><tr><th>Antenna</th><th>Mode</th><th>Band</th>"
        "<th>Channel</th><th>Bandwidth</th><th>Level</th><th>Verdict</th><th>Time</th></tr>");
    for (const FtmMeasurement& m : sweep.measurements) {
        Add(out, "<tr><td>RX" + std::to_string(m.antenna) + "</td><td>");
        const std::string_view mode = FtmModeName(m.mode);
        AddText(out, mode.empty() ? std::to_string(m.mode) : std::string(mode));
        Add(out, "</td><td>" + std::to_string(m.band) + "</td><td>" + std::to_string(m.channel) + "</td><td>");
        const std::string_view bandwidth = FtmBandwidthName(m.bandwidth);
        // The same mode 3 rule as in MeasurementName, except that other modes show the bare
        // number, since the column heading already says what it is.
        AddText(out, m.mode == 3 && !bandwidth.empty() ? std::string(bandwidth) : std::to_string(m.bandwidth));
        Add(out, "</td><td>");
        // Failure is tested before the level; a measurement with only a verdict leaves this cell
        // empty.
        if (m.failed) {
            Add(out, "<span class=\"failed\">no reading</span>");
        } else if (m.level) {
            Add(out, std::to_string(*m.level) + " dBm");
        }
        Add(out, "</td><td>");
        if (m.verdict == Verdict::kPass) Add(out, "<span class=\"passed\">pass</span>");
        if (m.verdict == Verdict::kFail) Add(out, "<span class=\"failed\">fail</span>");
        Add(out, "</td><td>");
        AddText(out, m.time);
        Add(out, "</td></tr>");
    }
    Add(out, "</table></details>");
}

// The section id must come from the same index as the summary links. An unrecognised report gets
// only its heading and its problem, because its other fields hold nothing to show.
void AddReport(std::string* out, const Report& report, size_t index) {
    Add(out, "<section class=\"report\" id=\"" + Anchor(index) + "\"><h2>");
    AddText(out, report.source);
    if (!report.format.empty()) {
        Add(out, " <span class=\"note\">(");
        AddText(out, report.format);
        Add(out, ")</span>");
    }
    Add(out, "</h2>");
    AddProblem(out, report);
    if (report.recognised) {
        AddIdentity(out, report.identity);
        AddSignal(out, report.signal);
        AddSweep(out, report.sweep);
    }
    Add(out, "</section>");
}

// `cls` is written unescaped, so pass only fixed class names; an empty one omits the attribute.
void AddCell(std::string* out, std::string_view text, std::string_view cls = {}) {
    Add(out, cls.empty() ? "<td>" : "<td class=\"" + std::string(cls) + "\">");
    AddText(out, text);
    Add(out, "</td>");
}

// A blank goes in only between two non-empty parts, so a missing manufacturer gives the model
// alone.
std::string Joined(const std::optional<IdentityValue>& a, const std::optional<IdentityValue>& b) {
    std::string text = a ? a->text : "";
    if (b && !b->text.empty()) text += (text.empty() ? "" : " ") + b->text;
    return text;
}

void AddSummary(std::string* out, const std::vector<Report>& reports) {
    Add(out,
        "<table class=\"summary\"><tr><th>#</th><th>Time</th><th>Computer</th><th>Model</th><th>IMEI</th>"
        "<th>Sweep</th><th>Signal median</th><th>Report</th></tr>");
    // Every report gets a row, unreadable ones too, so the row number matches the section that
    // AddReport writes.
    for (size_t i = 0; i < reports.size(); ++i) {
        const Report& report = reports[i];
        Add(out, report.problem ? "<tr class=\"problem-row\">" : "<tr>");
        Add(out, "<td class=\"num\"><a href=\"#" + Anchor(i) + "\">" + std::to_string(i + 1) + "</a></td>");
        AddCell(out, ReportTime(report));
        AddCell(out, Joined(report.identity.computerManufacturer, report.identity.computerModel));
        AddCell(out, report.identity.modemModel ? report.identity.modemModel->text : "");
        const auto& imei = report.identity.imei;
        AddCell(out, imei ? imei->text : "", imei && imei->failed ? "failed" : "");
        AddCell(out, SweepVerdictText(report.sweep), SweepFailed(report.sweep) ? "failed" : "");
        AddCell(out, SignalMedianText(report.signal), "num");
        Add(out, "<td class=\"file\"><a href=\"#" + Anchor(i) + "\">");
        AddText(out, report.source);
        Add(out, "</a>");
        if (report.problem) {
            // A problem in a recognised report means that its values may stop partway; otherwise
            // there are no values behind the link.
            Add(out, report.recognised ? " <span class=\"failed\">incomplete</span>"
                                       : " <span class=\"failed\">unreadable</span>");
        }
        Add(out, "</td></tr>");
    }
    Add(out, "</table>");
}

}  // namespace

std::string RenderPage(const std::vector<Report>& reports, const PageOptions& options) {
    std::string out;
    out.reserve(4096 + reports.size() * 16384);
    // The policy lets the page load nothing and run no script; 'unsafe-inline' is needed for the
    // style element and for the style attributes in figures and legends. A later image, web font
    // or script would need a change here.
    Add(&out,
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>");
    AddText(&out, options.title);
    Add(&out, "</title><style>");
    Add(&out, kStyle);
    Add(&out, "</style></head>\n<body><header><h1>");
    AddText(&out, options.title);
    Add(&out,
        "</h1><p class=\"note\">" + std::to_string(reports.size()) + (reports.size() == 1 ? " report" : " reports"));
    size_t problems = 0;
    for (const Report& report : reports) problems += report.problem ? 1 : 0;
    if (problems > 0) {
        Add(&out, ", <span class=\"failed\">" + std::to_string(problems) +
                      (problems == 1 ? " could not be read in full" : " could not be read in full") + "</span>");
    }
    Add(&out, ".</p></header>\n");
    // A table of one row would repeat the section below it, so a single report goes without.
    if (reports.size() > 1) {
        AddSummary(&out, reports);
        Add(&out, "\n");
    }
    for (size_t i = 0; i < reports.size(); ++i) {
        AddReport(&out, reports[i], i);
        Add(&out, "\n");
    }
    Add(&out, "<footer>");
    AddText(&out, options.generator);
    Add(&out, "</footer></body></html>\n");
    return out;
}

}  // namespace wexal::viewer
