/*
 * Runs the XML form of the device report against a doubled modem and compares the text it sends,
 * tabs and line ends included. Each test builds a bench, adjusts the modem's answers where needed,
 * runs one report operation and reads back the output file, the console or both. Answers have to
 * be set before the operation runs, because the doubles look them up at the moment of the call.
 */
#include <gtest/gtest.h>

#include <string>

#include "device_report_bench.h"

namespace wexal::reports {
namespace {

using ::testing::_;
using testing::DeviceReportBench;

// Follows from the defaults in ModemAnswers: carrier 4 is shown as AT&T with its ampersand
// escaped, technology 3 as LTE and gps 1 as Yes, while firmware id and region stay plain numbers.
// A changed default there has to be changed here too.
const char kHealthyXml[] =
    "\t<DeviceConfiguration>\r\n"
    "\t\t<ModelID>QW7411</ModelID>\r\n"
    "\t\t<Manufacturer>Quillmoor Wireless, Incorporated</Manufacturer>\r\n"
    "\t\t<VoiceNumber>+15555550123</VoiceNumber>\r\n"
    "\t\t<HardwareRevision>1.0</HardwareRevision>\r\n"
    "\t\t<Carrier>AT&amp;T</Carrier>\r\n"
    "\t\t<FirmwareId>1</FirmwareId>\r\n"
    "\t\t<GPSCapability>Yes</GPSCapability>\r\n"
    "\t\t<Region>1</Region>\r\n"
    "\t\t<Technology>LTE</Technology>\r\n"
    "\t</DeviceConfiguration>\r\n";

TEST(XmlDeviceConfig, HealthyModemWithoutConnectionOrRevisionReads) {
    DeviceReportBench bench;
    // Times(0) makes a call to either read fail the test, so the XML form can't start asking for
    // composition or revisions unnoticed.
    EXPECT_CALL(bench.modem, GetCompositionInfo(_)).Times(0);
    EXPECT_CALL(bench.modem, GetFirmwareRevisions(_, _, _, _, _, _)).Times(0);
    CDeviceConfigXml report(bench.ports());
    EXPECT_EQ(report.GetDeviceConfig(bench.sink), 1);
    EXPECT_EQ(bench.File(), kHealthyXml);
    EXPECT_EQ(bench.Console(), kHealthyXml);
    EXPECT_TRUE(bench.usb.requests.empty());
}

TEST(XmlDeviceConfig, FailedReadsLeaveElementsOutButModelStays) {
    DeviceReportBench bench;
    // The double leaves the model buffer untouched on a failed read, hence the empty ModelID
    // element.
    bench.answers.modelRc = 1;
    // These doubles fill their buffers even when they return an error, so the missing elements
    // show that the return code decides, not the buffer's content.
    bench.answers.manufacturerRc = bench.answers.voiceRc = bench.answers.hardwareRc = 2;
    bench.answers.carrier = 5;
    bench.answers.technology = 9;
    bench.answers.gps = 0;
    CDeviceConfigXml(bench.ports()).GetDeviceConfig(bench.sink);
    EXPECT_EQ(bench.File(),
              "\t<DeviceConfiguration>\r\n\t\t<ModelID></ModelID>\r\n\t\t<Carrier>Verizon</Carrier>\r\n"
              "\t\t<FirmwareId>1</FirmwareId>\r\n\t\t<GPSCapability>No</GPSCapability>\r\n\t\t<Region>1</Region>\r\n"
              "\t\t<Technology>Unknown</Technology>\r\n\t</DeviceConfiguration>\r\n");
}

TEST(XmlDeviceConfig, FailedFirmwareInfoClosesTheFilesElement) {
    DeviceReportBench bench;
    bench.answers.firmwareInfoRc = 4;
    // Failing these three reads too leaves ModelID as the last element before the failure, which
    // keeps the expected text short.
    bench.answers.manufacturerRc = bench.answers.voiceRc = bench.answers.hardwareRc = 1;
    EXPECT_EQ(CDeviceConfigXml(bench.ports()).GetDeviceConfig(bench.sink), 2);
    const std::string opened = "\t<DeviceConfiguration>\r\n\t\t<ModelID>QW7411</ModelID>\r\n";
    EXPECT_EQ(bench.Console(),
              opened + "\t<DeviceConfiguration>Failed to get device configuration</DeviceConfiguration>\r\n");
    // The failure message goes to the console alone; the file gets the closing tag instead, so its
    // element stays balanced.
    EXPECT_EQ(bench.File(), opened + "\t</DeviceConfiguration>\r\n");
}

TEST(XmlDeviceConfig, ReservedCharactersInDeviceStringsAreEscaped) {
    DeviceReportBench bench;
    bench.answers.model = "<EM&7411>";
    bench.answers.manufacturer = "\"Quill\" & Co";
    CDeviceConfigXml(bench.ports()).GetDeviceConfig(bench.sink);
    const std::string file = bench.File();
    EXPECT_NE(file.find("\t\t<ModelID>&lt;EM&amp;7411&gt;</ModelID>\r\n"), std::string::npos);
    EXPECT_NE(file.find("\t\t<Manufacturer>&quot;Quill&quot; &amp; Co</Manufacturer>\r\n"), std::string::npos);
}

TEST(XmlDeviceConfig, LongEscapedValueIsCutBeforeAnEntityAndKeepsItsClosingTag) {
    // 231 characters fit between the tags; an entity straddling that mark
    // goes whole.
    DeviceReportBench bench;
    // Escaping turns the ampersand into five characters, 228 + 5 = 233, past the limit of 231. The
    // whole entity is dropped along with the 26 letters behind it, and 228 letters remain.
    bench.answers.model = std::string(228, 'M') + "&" + std::string(26, 'M');
    CDeviceConfigXml(bench.ports()).GetDeviceConfig(bench.sink);
    const std::string file = bench.File();
    EXPECT_NE(file.find("\t\t<ModelID>" + std::string(228, 'M') + "</ModelID>\r\n"), std::string::npos);
}

// One row of the serial number table: imei picks GetImei or GetIccid, rc is what the modem
// returns, and result is 1 on success or 2 on failure.
struct SerialCase {
    const char* name;
    bool imei;
    uint32_t rc;
    std::string value;
    std::string text;
    int32_t result;
};

class XmlSerials : public ::testing::TestWithParam<SerialCase> {};

TEST_P(XmlSerials, WritesElementToBothDestinations) {
    const SerialCase& c = GetParam();
    DeviceReportBench bench;
    bench.answers.serialRc = bench.answers.iccidRc = c.rc;
    // An empty value keeps the bench's default number, so a row can't use it to stand for an empty
    // serial.
    if (!c.value.empty()) bench.answers.imei = bench.answers.iccid = c.value;
    CDeviceConfigXml report(bench.ports());
    EXPECT_EQ(c.imei ? report.GetImei(bench.sink) : report.GetIccid(bench.sink), c.result);
    EXPECT_EQ(bench.File(), c.text);
    EXPECT_EQ(bench.Console(), c.text);
}

// In the failing rows the double still delivers the default number, so the expected message proves
// it is not printed after an error. The row names become part of the test names and must be unique
// and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlSerials,
    ::testing::Values(SerialCase{"Imei", true, 0, "", "\t<IMEI>359072061234567</IMEI>\r\n", 1},
                      SerialCase{"ImeiEscaped", true, 0, "35<9>&", "\t<IMEI>35&lt;9&gt;&amp;</IMEI>\r\n", 1},
                      SerialCase{"ImeiFails", true, 12, "", "\t<IMEI>Failed to get IMEI</IMEI>\r\n", 2},
                      SerialCase{"Iccid", false, 0, "", "\t<ICCID>89014103211118510720</ICCID>\r\n", 1},
                      SerialCase{"IccidFails", false, 3, "", "\t<ICCID>Failed to get ICCID</ICCID>\r\n", 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wexal::reports
