// The page's structure: a chart per quantity with a mark per reading, the
// sweep's marks and threshold line, the summary of several reports with
// links that lead somewhere, and nothing from outside the page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viewer/report_page.h"
#include "viewer/report_reading.h"

namespace wexal::viewer {
namespace {

// Builds Report values in memory, renders them with RenderPage and searches the HTML text for what
// should and should not be there. SampledReport and SweptReport make the input, Page renders it
// with default options, Charts cuts out the drawings and Count counts class names in them. Nothing
// parses the HTML, so the tests depend on the exact spelling of the attributes. A threshold has to
// be put into the Report with ApplyThreshold before Page is called. Count goes on behind each hit,
// so its part must not be empty, or the search would never move.
size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// The page's charts, each from "<svg" to "</svg>".
std::vector<std::string> Charts(const std::string& page) {
    std::vector<std::string> charts;
    for (size_t at = page.find("<svg"); at != std::string::npos; at = page.find("<svg", at + 1)) {
        // The piece stops short of the closing tag. Without one, find gives npos and the piece
        // runs to the end of the page.
        charts.push_back(page.substr(at, page.find("</svg>", at) - at));
    }
    return charts;
}

// Every sample gets an LTE reading and each even one a GSM reading too, so 6 samples give 6 and 3
// marks. The LTE RSSI falls by one per sample, from -61 at sample 1.
Report SampledReport(const std::string& source, int samples) {
    Report report;
    report.source = source;
    report.format = "XML";
    report.recognised = true;
    report.identity.imei = IdentityValue{"359072061234567"};
    report.signal.present = true;
    for (int i = 1; i <= samples; ++i) {
        SignalReading lte;
        lte.technology = Technology::kLte;
        lte.sample = i;
        lte.values = {-60 - i, -90 - i, -9, 12};
        report.signal.readings.push_back(lte);
        if (i % 2 == 0) {
            SignalReading gsm;
            gsm.technology = Technology::kGsm;
            gsm.sample = i;
            // Only the first value is set, so GSM adds one chart to the four of LTE.
            gsm.values[0] = -75;
            report.signal.readings.push_back(gsm);
        }
    }
    report.signal.sampleCount = samples;
    return report;
}

FtmMeasurement Measurement(int antenna, int channel, std::optional<int32_t> level, Verdict verdict = Verdict::kNone) {
    FtmMeasurement m;
    m.antenna = antenna;
    m.mode = 3;
    m.band = 2;
    m.channel = channel;
    m.bandwidth = 4;
    m.level = level;
    m.verdict = verdict;
    // Unread means neither a level nor a verdict: a verdict alone is a reading, as in a sweep that
    // keeps no levels.
    m.failed = !level && verdict == Verdict::kNone;
    return m;
}

// Gives the same sweep in two forms, with levels or with verdicts only. The verdicts are worked
// out from the same levels against -60, so both forms come to 4 passes and 2 fails when -60 is
// applied to the first.
Report SweptReport(bool withLevels) {
    Report report;
    report.source = "sweep.xml";
    report.recognised = true;
    report.sweep.present = true;
    const std::vector<int> channels = {1000, 850, 900};  // not in order: the chart sorts them
    for (int antenna = 0; antenna < 2; ++antenna) {
        for (int channel : channels) {
            // The division drops the remainder: channel 850 takes off 8, so antenna 0 gets -50 - 0
            // - 8 = -58, and channel 1000 gets -60, right on the threshold used in the tests.
            const int level = -50 - 5 * antenna - channel / 100;
            report.sweep.measurements.push_back(
                withLevels
                    ? Measurement(antenna, channel, level)
                    : Measurement(antenna, channel, std::nullopt, level <= -60 ? Verdict::kPass : Verdict::kFail));
        }
    }
    report.sweep.measurements.push_back(Measurement(1, 1100, std::nullopt));  // no reading
    return report;
}

std::string Page(const std::vector<Report>& reports) { return RenderPage(reports, PageOptions{}); }

TEST(ReportPage, DrawsAChartPerQuantityWithAMarkPerReading) {
    const std::string page = Page({SampledReport("signal.xml", 6)});
    const std::vector<std::string> charts = Charts(page);
    ASSERT_EQ(charts.size(), 5u);  // LTE RSSI, RSRP, RSRQ, SNR and GSM RSSI
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Count(charts[i], "class=\"mark sample\""), 6u) << i;
        EXPECT_NE(charts[i].find("data-points=\"6\""), std::string::npos);
        EXPECT_NE(charts[i].find("class=\"trace\""), std::string::npos);
    }
    EXPECT_NE(charts[0].find(">RSSI (dBm)<"), std::string::npos);
    EXPECT_NE(charts[2].find(">RSRQ (dB)<"), std::string::npos);
    EXPECT_NE(charts[0].find(">sample (one a second)<"), std::string::npos);
    EXPECT_EQ(Count(charts[4], "class=\"mark sample\""), 3u);
    EXPECT_NE(charts[4].find("GSM RSSI"), std::string::npos);
    // One report: no summary table.
    EXPECT_EQ(page.find("class=\"summary\""), std::string::npos);
}

TEST(ReportPage, MarksEachSweepPointPassOrFailAgainstTheThresholdLine) {
    Report report = SweptReport(true);
    // Has to come before the page is rendered. The level of exactly -60 is one of the 4 passes: a
    // level equal to the threshold passes.
    ApplyThreshold(-60, &report);
    const std::vector<std::string> charts = Charts(Page({report}));
    ASSERT_EQ(charts.size(), 1u);
    const std::string& chart = charts[0];
    EXPECT_NE(chart.find("data-kind=\"sweep\""), std::string::npos);
    // Levels -60 -58 -59 on RX0 and -65 -63 -64 on RX1: 4 pass, 2 fail, and 1 without a reading.
    EXPECT_EQ(Count(chart, "class=\"mark pass\""), 4u);
    EXPECT_EQ(Count(chart, "class=\"mark fail\""), 2u);
    EXPECT_EQ(Count(chart, "class=\"mark unread\""), 1u);
    EXPECT_EQ(Count(chart, "class=\"threshold\""), 1u);
    EXPECT_NE(chart.find("threshold -60 dBm"), std::string::npos);
    // Channels along x in numeric order.
    const size_t at850 = chart.find(">850<"), at900 = chart.find(">900<"), at1000 = chart.find(">1000<");
    ASSERT_NE(at850, std::string::npos);
    EXPECT_LT(at850, at900);
    EXPECT_LT(at900, at1000);
}

TEST(ReportPage, AThresholdOfTheReportItselfIsNotOverriddenAndSaysSo) {
    Report report = SweptReport(true);
    report.sweep.threshold = -58;
    report.sweep.thresholdFromReport = true;
    ApplyThreshold(-60, &report);  // --threshold applies to reports without one only
    const std::string page = Page({report});
    EXPECT_NE(page.find("Threshold -58 dBm; a level at or below it passes."), std::string::npos);
    // The page words a threshold differently when it did not come from the report, and that
    // wording must be absent here.
    EXPECT_EQ(page.find("given to wexal-report"), std::string::npos);
    EXPECT_NE(Charts(page).at(0).find("threshold -58 dBm"), std::string::npos);
}

TEST(ReportPage, ASweepOfLevelsWithoutThresholdHasNoLineAndNoVerdicts) {
    const std::string chart = Charts(Page({SweptReport(true)})).at(0);
    // Of the seven measurements six have a level; they get a neutral mark, as there is nothing to
    // judge them by.
    EXPECT_EQ(Count(chart, "class=\"mark level\""), 6u);
    EXPECT_EQ(Count(chart, "class=\"threshold\""), 0u);
    EXPECT_EQ(Count(chart, "class=\"mark pass\"") + Count(chart, "class=\"mark fail\""), 0u);
}

TEST(ReportPage, ASweepOfVerdictsOnlyIsDrawnAsVerdicts) {
    const std::string page = Page({SweptReport(false)});
    const std::string chart = Charts(page).at(0);
    EXPECT_EQ(Count(chart, "class=\"mark pass\""), 4u);
    EXPECT_EQ(Count(chart, "class=\"mark fail\""), 2u);
    EXPECT_NE(chart.find(">verdict<"), std::string::npos);
    // Without levels there is no dBm scale that a threshold line could be drawn on.
    EXPECT_EQ(Count(chart, "class=\"threshold\""), 0u);
    EXPECT_NE(page.find("holds the verdicts only"), std::string::npos);
}

TEST(ReportPage, SeveralReportsGetASummaryWhoseRowsLeadToThem) {
    // Only the source and the problem are set, as for a file that could not be read at all; it
    // still gets a row and a section of its own.
    Report unreadable;
    unreadable.source = "broken.xml";
    unreadable.problem = ReadProblem{"broken.xml:3: </a> closes <b>, which was opened at line 2"};
    const std::string page = Page({SampledReport("a.xml", 3), SweptReport(false), unreadable});
    const size_t summary = page.find("<table class=\"summary\">");
    ASSERT_NE(summary, std::string::npos);
    const std::string table = page.substr(summary, page.find("</table>", summary) - summary);
    EXPECT_EQ(Count(table, "<tr"), 4u);  // the heading and three reports
    for (int i = 1; i <= 3; ++i) {
        const std::string id = "report-" + std::to_string(i);
        EXPECT_NE(table.find("href=\"#" + id + "\""), std::string::npos) << id;
        // Exactly one, as a second element with the same id would leave the link without a clear
        // target.
        EXPECT_EQ(Count(page, "id=\"" + id + "\""), 1u) << id;
    }
    // The LTE levels of the 3 samples are -61, -62 and -63, so the summary shows the middle one
    // and not the last. GSM has a single reading, from sample 2.
    EXPECT_NE(table.find("LTE -62 dBm, GSM -75 dBm"), std::string::npos);
    // The measurement without a reading is left out of the 6 and counted on its own, and the fails
    // decide the word for the whole sweep.
    EXPECT_NE(table.find("fail (2 of 6), 1 unread"), std::string::npos);
    EXPECT_NE(table.find("unreadable"), std::string::npos);
    // The summary comes before the first report.
    EXPECT_LT(summary, page.find("<section"));
    EXPECT_NE(page.find("broken.xml:3: &lt;/a&gt; closes &lt;b&gt;, which was opened at line 2"), std::string::npos);
}

TEST(ReportPage, EveryStringFromAReportIsEscaped) {
    Report report = SampledReport("<script>alert('name')</script>.xml", 1);
    report.format = "<b>";
    report.identity.modemModel = IdentityValue{"<script>alert(1)</script>"};
    report.identity.computerModel = IdentityValue{"\"><img src=x onerror=alert(2)>"};
    report.identity.carrier = IdentityValue{"AT&T"};
    report.signal.readings[0].time = "<i>9:7:3</i>";
    report.problem = ReadProblem{"<iframe>"};
    // The report is passed twice so that the summary is drawn too, and its strings are checked
    // there as well as in the sections.
    const std::string page = Page({report, report});
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("<img"), std::string::npos);
    EXPECT_EQ(page.find("<iframe"), std::string::npos);
    EXPECT_EQ(page.find("<i>"), std::string::npos);
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    // The escaped forms must be present: the checks above would also hold on a page that simply
    // left the strings out.
    EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(page.find("&quot;&gt;&lt;img src=x onerror=alert(2)&gt;"), std::string::npos);
    EXPECT_NE(page.find("AT&amp;T"), std::string::npos);
}

TEST(ReportPage, NeedsNothingFromOutsideItself) {
    Report sweep = SweptReport(true);
    ApplyThreshold(-60, &sweep);
    const std::string page = Page({SampledReport("a.xml", 4), sweep});
    // The policy forbids the browser to load anything and makes one exception, for styles written
    // in the page itself.
    EXPECT_NE(page.find("Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\""),
              std::string::npos);
    // The SVG namespace is spelled like a web address but is only a name that browsers do not
    // fetch, so it may occur; any other address makes the two counts differ.
    EXPECT_EQ(Count(page, "http://") + Count(page, "https://"), Count(page, "http://www.w3.org/2000/svg"));
    for (const char* outside : {"<script", "<link", "src=", "url(", "@import", "@font-face"}) {
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
    }
}

}  // namespace
}  // namespace wexal::viewer
