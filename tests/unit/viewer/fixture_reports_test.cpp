// The tool's own reports of one scenario, read from their XML and from
// their JSON: both forms must give the page the same samples and the same
// sweep, level by level and verdict by verdict.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "viewer/report_reading.h"

namespace wexal::viewer {
namespace {

// Loads saved reports through ReadReport and compares the resulting Report values field by field.
// Fixture reads a file in binary and hands its name and bytes to the reader; it records a failure
// when the bytes are empty, a problem was noted or the report was not recognised, but lets the
// test go on with whatever was read. The signal test sets one XML file against one JSON file. The
// sweep test needs two XML files, one for levels and one for verdicts, to cover what the single
// JSON file holds.
Report Fixture(const std::string& name) {
    const std::filesystem::path path = std::filesystem::path(WEXAL_TEST_FIXTURES_DIR) / "viewer" / name;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_FALSE(bytes.empty()) << path;
    Report report = ReadReport(name, bytes);
    EXPECT_FALSE(report.problem) << report.problem->message;
    EXPECT_TRUE(report.recognised);
    return report;
}

TEST(FixtureReports, XmlAndJsonGiveTheSameSamples) {
    const Report xml = Fixture("signal.xml");
    const Report json = Fixture("signal.json");
    EXPECT_EQ(xml.format, "XML");
    EXPECT_EQ(json.format, "JSON");
    EXPECT_EQ(xml.signal.sampleCount, 12);
    EXPECT_EQ(json.signal.sampleCount, 12);
    EXPECT_EQ(xml.signal.failedSamples, json.signal.failedSamples);
    // One counter indexes both vectors below, so a difference in length has to end the test here.
    ASSERT_EQ(xml.signal.readings.size(), json.signal.readings.size());
    for (size_t i = 0; i < xml.signal.readings.size(); ++i) {
        const SignalReading& a = xml.signal.readings[i];
        const SignalReading& b = json.signal.readings[i];
        EXPECT_EQ(a.technology, b.technology) << i;
        EXPECT_EQ(a.sample, b.sample) << i;
        EXPECT_EQ(a.values, b.values) << i;
    }
    // These three are dereferenced without a check, so both fixtures must hold an IMEI, a modem
    // model and a carrier.
    EXPECT_EQ(xml.identity.imei->text, json.identity.imei->text);
    EXPECT_EQ(xml.identity.modemModel->text, json.identity.modemModel->text);
    EXPECT_EQ(xml.identity.carrier->text, json.identity.carrier->text);
}

TEST(FixtureReports, TheJsonSweepHoldsTheXmlsLevelsAndVerdictsBoth) {
    const Report levels = Fixture("sweep-levels.xml");
    const Report verdicts = Fixture("sweep-verdicts.xml");
    const Report json = Fixture("sweep.json");
    EXPECT_EQ(json.sweep.threshold, -55);
    EXPECT_TRUE(json.sweep.thresholdFromReport);
    EXPECT_FALSE(levels.sweep.threshold);
    const auto& l = levels.sweep.measurements;
    const auto& v = verdicts.sweep.measurements;
    const auto& j = json.sweep.measurements;
    ASSERT_EQ(j.size(), 16u);
    ASSERT_EQ(l.size(), j.size());
    ASSERT_EQ(v.size(), j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        // Channel, level and failed are held against the levels file, antenna, bandwidth and
        // verdict against the verdicts file. Entries are paired by position, so all three files
        // must list the measurements in the same order.
        EXPECT_EQ(j[i].channel, l[i].channel) << i;
        EXPECT_EQ(j[i].antenna, v[i].antenna) << i;
        EXPECT_EQ(j[i].bandwidth, v[i].bandwidth) << i;
        EXPECT_EQ(j[i].level, l[i].level) << i;
        EXPECT_EQ(j[i].verdict, v[i].verdict) << i;
        EXPECT_EQ(j[i].failed, l[i].failed) << i;
    }
}

}  // namespace
}  // namespace wexal::viewer
