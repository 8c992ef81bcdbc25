// The XML report document read into what the page shows: the identity
// block, the samples per technology, the sweep in each of the forms the
// tool writes, and what a cut-short or foreign file gives.
#include <gtest/gtest.h>

#include <string>

#include "viewer/xml_report.h"

namespace wexal::viewer {
namespace {

const std::string kHead = "<?xml version=\"1.0\"?>\r\n<WWANDevice>\r\n";
const std::string kTail = "</WWANDevice>";

// Wraps the body into a complete document. Tests of a cut-short or foreign file call ReadXmlReport
// directly, because kTail would close the root.
Report Read(const std::string& body) { return ReadXmlReport("r.xml", kHead + body + kTail); }

// Covers three states of a field: read, as with the IMEI; written as a failure text, as with the
// ICCID, where the field is present but marked failed; and absent, as with the voice number, where
// it is empty. Manufacturer occurs under both Computer and DeviceConfiguration, so the parent
// decides which field it fills.
TEST(XmlReport, ReadsTheIdentityBlock) {
    const Report report = Read(
        "\t<DataTime>2026/12/31 9:7:3</DataTime>\r\n"
        "\t<Computer>\r\n\t\t<Manufacturer>Contoso</Manufacturer>\r\n\t\t<Model>Book 14</Model>\r\n\t</Computer>\r\n"
        "\t<DeviceConfiguration>\r\n\t\t<ModelID>QW7411</ModelID>\r\n\t\t<Manufacturer>Velmaro</Manufacturer>\r\n"
        "\t\t<HardwareRevision>1.0</HardwareRevision>\r\n\t\t<Carrier>AT&amp;T</Carrier>\r\n"
        "\t\t<FirmwareId>1</FirmwareId>\r\n\t\t<GPSCapability>Yes</GPSCapability>\r\n\t\t<Region>1</Region>\r\n"
        "\t\t<Technology>LTE</Technology>\r\n\t</DeviceConfiguration>\r\n"
        "\t<IMEI>359072061234567</IMEI>\r\n\t<ICCID>Failed to get ICCID</ICCID>\r\n");
    ASSERT_FALSE(report.problem) << report.problem->message;
    EXPECT_TRUE(report.recognised);
    const Identity& id = report.identity;
    EXPECT_EQ(id.time->text, "2026/12/31 9:7:3");
    EXPECT_EQ(id.computerManufacturer->text, "Contoso");
    EXPECT_EQ(id.computerModel->text, "Book 14");
    EXPECT_EQ(id.modemModel->text, "QW7411");
    EXPECT_EQ(id.modemManufacturer->text, "Velmaro");
    EXPECT_EQ(id.carrier->text, "AT&T");
    EXPECT_EQ(id.firmwareId->text, "1");
    EXPECT_EQ(id.technology->text, "LTE");
    EXPECT_FALSE(id.voiceNumber);
    EXPECT_FALSE(id.configurationFailed);
    EXPECT_EQ(id.imei->text, "359072061234567");
    EXPECT_FALSE(id.imei->failed);
    EXPECT_TRUE(id.iccid->failed);
}

// Nothing in the document says outright that the configuration failed; it is concluded from what
// the element lacks. The model that was read before the failure must survive it.
TEST(XmlReport, AConfigurationWithoutFirmwareInformationFailed) {
    // The file's form of the failure: the element closed after the reads before it.
    const Report report =
        Read("\t<DeviceConfiguration>\r\n\t\t<ModelID>QW7411</ModelID>\r\n\t</DeviceConfiguration>\r\n");
    EXPECT_TRUE(report.identity.configurationFailed);
    EXPECT_EQ(report.identity.modemModel->text, "QW7411");
}

// The lines carry no sample number, so it is worked out from their order. LTE and GSM form sample
// 1, and the failure text takes number 2 without giving a reading. The next LTE line starts sample
// 3, and since LTE then comes again, that line starts sample 4, which WCDMA and HDR join.
TEST(XmlReport, GroupsTheLinesOfOneSampleAndCountsFailedSamples) {
    const Report report = Read(
        "\t<SingnalStrengths>\r\n"
        "\t\t<SS LTERssi=\"-62\" LteRsrp=\"-93\" LteRsrq=\"-9\" LteSnr=\"120\"/>\r\n"
        "\t\t<SS GsmRssi=\"-75\"/>\r\n"
        "\t<SignalStrength>Failed to get Signal Strength</SignalStrength>\r\n"
        "\t\t<SS LTERssi=\"-63\" LteRsrp=\"-94\" LteRsrq=\"-10\" LteSnr=\"118\"/>\r\n"
        "\t\t<SS LTERssi=\"-64\" LteRsrp=\"-95\" LteRsrq=\"-10\" LteSnr=\"110\"/>\r\n"
        "\t\t<SS WcdmaRssi=\"-80\" WcdmaEcio=\"-6\"/>\r\n"
        "\t\t<SS HdrRssi=\"-81\" HdrEcio=\"-5\" HdrSinr=\"7\" HdrIo=\"-70\"/>\r\n"
        "\n\t</SingnalStrengths>\r\n");
    ASSERT_FALSE(report.problem) << report.problem->message;
    const SignalSampling& s = report.signal;
    EXPECT_TRUE(s.present);
    EXPECT_EQ(s.sampleCount, 4);
    // Failed samples are held by their number counted from 1, not as an index into readings. They
    // are included in sampleCount, hence four samples though the readings belong to three.
    EXPECT_EQ(s.failedSamples, std::vector<int>{2});
    // Stops the test on a wrong size, because the loop below indexes readings by the length of the
    // expected list.
    ASSERT_EQ(s.readings.size(), 6u);
    const std::vector<int> samples = {1, 1, 3, 4, 4, 4};
    for (size_t i = 0; i < samples.size(); ++i) EXPECT_EQ(s.readings[i].sample, samples[i]) << i;
    EXPECT_EQ(s.readings[0].technology, Technology::kLte);
    // For LTE, index 1 holds LteRsrp and index 3 LteSnr; for HDR, index 3 holds HdrIo. The meaning
    // of a position thus depends on the technology.
    EXPECT_EQ(s.readings[0].values[1], -93);
    EXPECT_EQ(s.readings[0].values[3], 120);
    EXPECT_EQ(s.readings[1].technology, Technology::kGsm);
    // GSM gives a single value, so the second place is empty rather than zero.
    EXPECT_FALSE(s.readings[1].values[1]);
    EXPECT_EQ(s.readings[5].technology, Technology::kHdr);
    EXPECT_EQ(s.readings[5].values[3], -70);
}

// The time is kept as the text in the file, without padding: 9:7:3 stays 9:7:3.
TEST(XmlReport, SamplesWithADateTimeKeepIt) {
    const Report report = Read(
        "\t<SingnalStrengths>\r\n"
        "\t\t<SS DateTime=\"2026/12/31 9:7:3\" GsmRssi=\"-75\"/>\r\n"
        "\t\t<SS DateTime=\"2026/12/31 9:7:4\" WcdmaRssi=\"-80\" WcdmaEcio=\"-6\"/>\r\n"
        "\n\t</SingnalStrengths>\r\n");
    ASSERT_EQ(report.signal.readings.size(), 2u);
    EXPECT_EQ(report.signal.readings[0].time, "2026/12/31 9:7:3");
    // A later technology, but another second: the next sample.
    EXPECT_EQ(report.signal.readings[1].sample, 2);
}

// The result can stand as the element's own text or in the SignalStrength attribute of an <SS>
// inside it, and in both places it is either a level or a verdict. Only the <SS> form brings a
// time. The failure text follows a line break and tabs, so white space in front of it must not
// hide it.
TEST(XmlReport, ReadsEachFormOfAnFtmMeasurement) {
    const Report report = Read(
        "\t<SingnalStrengthFTM Antenna=\"0\" Mode=\"3\" Band=\"2\" Channel=\"850\" "
        "Bandwidth=\"4\">Fail</SingnalStrengthFTM>\r\n"
        "\t<SingnalStrengthFTM Antenna=\"1\" Mode=\"3\" Band=\"2\" Channel=\"850\" "
        "Bandwidth=\"4\">Pass</SingnalStrengthFTM>\r\n"
        "\t<SingnalStrengthFTM Antenna=\"0\" Mode=\"2\" Band=\"5\" Channel=\"100\" "
        "Bandwidth=\"0\">-65</SingnalStrengthFTM>\r\n"
        "\t<SingnalStrengthFTM Antenna=\"0\" Mode=\"2\" Band=\"5\" Channel=\"101\" Bandwidth=\"0\">\r\n"
        "\t\tFailed to get Signal Strength FTM</SingnalStrengthFTM>\r\n"
        "\t<SingnalStrengthFTM Antenna=\"1\" Mode=\"2\" Band=\"5\" Channel=\"100\" Bandwidth=\"0\">\r\n"
        "\t\t<SS SignalStrength=\"-70\" DateTime=\"2026/12/31 9:7:3\"/></SingnalStrengthFTM>\r\n"
        "\t<SingnalStrengthFTM Antenna=\"1\" Mode=\"2\" Band=\"5\" Channel=\"101\" Bandwidth=\"0\">\r\n"
        "\t\t<SS SignalStrength=\"Pass\" DateTime=\"2026/12/31 9:7:4\"/></SingnalStrengthFTM>\r\n");
    ASSERT_FALSE(report.problem) << report.problem->message;
    const auto& m = report.sweep.measurements;
    ASSERT_EQ(m.size(), 6u);
    EXPECT_TRUE(report.sweep.present);
    // No threshold is given in this document, so the level -65 of m[2] keeps the verdict kNone.
    EXPECT_FALSE(report.sweep.threshold);
    EXPECT_EQ(m[0].verdict, Verdict::kFail);
    EXPECT_EQ(m[0].channel, 850);
    EXPECT_EQ(m[0].bandwidth, 4);
    // A bare verdict leaves the level empty, so code that shows levels must not count on one.
    EXPECT_FALSE(m[0].level);
    EXPECT_EQ(m[1].verdict, Verdict::kPass);
    EXPECT_EQ(m[1].antenna, 1);
    EXPECT_EQ(m[2].level, -65);
    EXPECT_EQ(m[2].verdict, Verdict::kNone);
    EXPECT_TRUE(m[3].failed);
    EXPECT_EQ(m[4].level, -70);
    EXPECT_EQ(m[4].time, "2026/12/31 9:7:3");
    EXPECT_EQ(m[5].verdict, Verdict::kPass);
}

// The two failures come in different shapes. Not entering is an FTM element without attributes,
// and not leaving is loose text directly inside the root. Neither may be counted as a measurement,
// and neither makes the document faulty.
TEST(XmlReport, TheModemNotEnteringOrLeavingFtmIsShown) {
    const Report report = Read(
        "\t<SingnalStrengthFTM>\n\t\tFailed to set the device to FTM</SingnalStrengthFTM>\r\n"
        "  Failed to take the device out of FTM");
    ASSERT_FALSE(report.problem) << report.problem->message;
    EXPECT_TRUE(report.sweep.entryFailed);
    EXPECT_TRUE(report.sweep.exitFailed);
    EXPECT_TRUE(report.sweep.measurements.empty());
}

TEST(XmlReport, ARunStoppedMidwayKeepsItsSamplesAndSaysWhereItEnds) {
    const Report report = ReadXmlReport(
        "cut.xml",
        kHead +
            "\t<IMEI>1</IMEI>\r\n\t<SingnalStrengths>\r\n\t\t<SS GsmRssi=\"-75\"/>\r\n\t\t<SS GsmRssi=\"-76\"/>\r\n");
    ASSERT_TRUE(report.problem);
    EXPECT_EQ(report.problem->message,
              "cut.xml:7: the file ends inside <SingnalStrengths> (opened at line 4): the report is not complete");
    EXPECT_TRUE(report.recognised);
    EXPECT_EQ(report.identity.imei->text, "1");
    EXPECT_EQ(report.signal.readings.size(), 2u);
}

TEST(XmlReport, AValueThatIsNoNumberIsNamedWithItsLine) {
    const Report report = Read(
        "\t<SingnalStrengths>\r\n\t\t<SS GsmRssi=\"-75\"/>\r\n\t\t<SS "
        "GsmRssi=\"strong\"/>\r\n\t</SingnalStrengths>\r\n");
    ASSERT_TRUE(report.problem);
    EXPECT_EQ(report.problem->message, "r.xml:5: <SS> GsmRssi is not a number");
    EXPECT_EQ(report.signal.readings.size(), 1u);
}

// Being recognised is separate from having a problem. The report cut midway above has a problem
// but is recognised by its root; this document is well-formed yet has the wrong root, so it is
// not.
TEST(XmlReport, AnotherDocumentIsNotAReport) {
    const Report report = ReadXmlReport("page.xml", "<?xml version=\"1.0\"?>\n<html><body/></html>");
    ASSERT_TRUE(report.problem);
    EXPECT_EQ(report.problem->message,
              "page.xml:2: not a WEXAL report: its element is <html>, a report's is <WWANDevice>");
    EXPECT_FALSE(report.recognised);
}

}  // namespace
}  // namespace wexal::viewer
