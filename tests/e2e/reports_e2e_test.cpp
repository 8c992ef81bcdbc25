// The device report through the real binaries: the XML document of a full
// report run, checked byte for byte and by an XML parser, the text form with
// the USB version from a recorded sysfs tree, and WEXAL.exe under wine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "e2e_harness.h"

namespace wexal::e2e {
namespace {

const std::string kSearching = "  Searching for device...\r\n\r\n";
const std::string kInterface = "  Device interface ID: QCQMI0008 \r\n\r\n";
const std::string kLaptopTree = std::string(WEXAL_TEST_FIXTURES_DIR) + "/usb/laptop-two-buses";

// The time-stamp line is the clock's; everything else is fixed. Returns the
// text with that line taken out, and fails the test when it is missing.
std::string WithoutTimestamp(const std::string& text, const std::regex& line) {
    std::smatch found;
    EXPECT_TRUE(std::regex_search(text, found, line)) << text;
    return found.empty() ? text : std::string(found.prefix()) + std::string(found.suffix());
}

const char kXmlDocument[] =
    "<?xml version=\"1.0\"?>\r\n<WWANDevice>\r\n"
    "\t<Computer>\r\n\t\t<Manufacturer>LENOVO</Manufacturer>\r\n\t\t<Model>20AQCTO1WW</Model>\r\n\t</Computer>\r\n"
    "\t<DeviceConfiguration>\r\n"
    "\t\t<ModelID>EM7411</ModelID>\r\n"
    "\t\t<Manufacturer>Sierra Wireless, Incorporated</Manufacturer>\r\n"
    "\t\t<VoiceNumber>+15555550123</VoiceNumber>\r\n"
    "\t\t<HardwareRevision>1.0</HardwareRevision>\r\n"
    "\t\t<Carrier>AT&amp;T</Carrier>\r\n"
    "\t\t<FirmwareId>1</FirmwareId>\r\n"
    "\t\t<GPSCapability>Yes</GPSCapability>\r\n"
    "\t\t<Region>1</Region>\r\n"
    "\t\t<Technology>LTE</Technology>\r\n"
    "\t</DeviceConfiguration>\r\n"
    "\t<IMEI>359072061234567</IMEI>\r\n"
    "\t<ICCID>89014103211118510720</ICCID>\r\n"
    "</WWANDevice>";

bool ParsesAsXml(const std::string& path) {
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) return true;  // no parser to ask
    return std::system(("xmllint --noout '" + path + "'").c_str()) == 0;
}

TEST(ReportsE2e, FullXmlReportIsAWellFormedDocument) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    env.AddEnvironment("WEXAL_SYSFS_ROOT=" + kLaptopTree);
    const ToolRun run = env.Run({"-conf", "-im", "-ic", "-ts", "-xml", "-o:", env.Path("device")});
    EXPECT_EQ(run.exitCode, 0);
    const std::regex dataTime("\t<DataTime>\\d{4}/\\d{1,2}/\\d{1,2} \\d{1,2}:\\d{1,2}:\\d{1,2}</DataTime>\r\n");
    ASSERT_TRUE(env.Exists("device.xml"));
    EXPECT_EQ(WithoutTimestamp(env.ReadFile("device.xml"), dataTime), kXmlDocument);
    EXPECT_EQ(WithoutTimestamp(run.out, dataTime), kSearching + kInterface + kXmlDocument + "\r\n");
    EXPECT_TRUE(ParsesAsXml(env.Path("device.xml")));
}

TEST(ReportsE2e, FailedFirmwareInfoStillLeavesAWellFormedFile) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    env.AddEnvironment("WEXAL_SYSFS_ROOT=" + kLaptopTree);
    env.SetScenario("GetFirmwareInfo.result = 5\nGetModelID.model = \"EM<7411>&\"\n");
    const ToolRun run = env.Run({"-conf", "-xml", "-o:", env.Path("device")});
    EXPECT_EQ(env.ReadFile("device.xml"),
              "<?xml version=\"1.0\"?>\r\n<WWANDevice>\r\n"
              "\t<Computer>\r\n\t\t<Manufacturer>LENOVO</Manufacturer>\r\n\t\t<Model>20AQCTO1WW</Model>\r\n"
              "\t</Computer>\r\n"
              "\t<DeviceConfiguration>\r\n"
              "\t\t<ModelID>EM&lt;7411&gt;&amp;</ModelID>\r\n"
              "\t\t<Manufacturer>Sierra Wireless, Incorporated</Manufacturer>\r\n"
              "\t\t<VoiceNumber>+15555550123</VoiceNumber>\r\n"
              "\t\t<HardwareRevision>1.0</HardwareRevision>\r\n"
              "\t</DeviceConfiguration>\r\n"
              "</WWANDevice>");
    EXPECT_NE(run.out.find("\t<DeviceConfiguration>Failed to get device configuration</DeviceConfiguration>\r\n"),
              std::string::npos);
    EXPECT_TRUE(ParsesAsXml(env.Path("device.xml")));
}

TEST(ReportsE2e, TextConfigurationShowsTheUsbVersionOfTheModemsLink) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    env.AddEnvironment("WEXAL_SYSFS_ROOT=" + kLaptopTree);
    const ToolRun run = env.Run({"-conf"});
    EXPECT_EQ(run.out, kSearching + kInterface +
                           "============ Computer ============\r\n  Manufacturer:\t\tLENOVO\r\n  Model:\t\t20AQCTO1WW\r\n"
                           "==== WWAN device configuration ===\r\n"
                           "  Model ID:\t\tEM7411\r\n"
                           "  Manufacturer:\t\tSierra Wireless, Incorporated\r\n"
                           "  Voice Number:\t\t+15555550123\r\n"
                           "  Hardware Revision:\t1.0\r\n"
                           "  USB Composition:\t6\r\n"
                           "  USB Connection Type:\tUSB 3.0\r\n"
                           "  Firmware Version:\tSWI9X30C_02.33.03.00\r\n"
                           "  Boot Version:\t\tSWI9X30C_02.33.03.00\r\n"
                           "  PRI Version:\t\t002.045_000 ATT\r\n"
                           "  Carrier ID:\t\tAT&T\r\n"
                           "  Firmware ID:\t\t1\r\n"
                           "  GPS Capability:\tYes\r\n"
                           "  Region:\t\t1\r\n"
                           "  Technology:\t\tLTE\r\n"
                           "==================================\r\n\r\n");

    env.SetScenario("GetCompositionInfo.kind = 1\nGetCompositionInfo.interface = 5\n");
    env.AddEnvironment("WEXAL_SYSFS_ROOT=" + std::string(WEXAL_TEST_FIXTURES_DIR) + "/usb/quectel-without-product");
    const ToolRun pcie = env.Run({"-conf"});
    EXPECT_NE(pcie.out.find("  Hardware Revision:\t1.0\r\n  Connection Type:\tPCIe\r\n  Firmware Version:"),
              std::string::npos)
        << pcie.out;
    EXPECT_NE(pcie.out.find("  Manufacturer:\t\tNot set\r\n  Model:\t\tNot set\r\n"), std::string::npos);
}

TEST(ReportsE2e, WindowsBuildPrintsTheConfiguration) {
    WEXAL_REQUIRE_WINDOWS();
    ToolEnvironment env;
    const ToolRun run = env.RunWindows({"-conf"});
    EXPECT_EQ(run.exitCode, 0);
    // The computer's names and the USB version are whatever wine reports.
    const std::regex expected(
        kSearching + kInterface +
        "============ Computer ============\r\n  Manufacturer:\t\t[^\r\n]*\r\n  Model:\t\t[^\r\n]*\r\n"
        "==== WWAN device configuration ===\r\n"
        "  Model ID:\t\tEM7411\r\n"
        "  Manufacturer:\t\tSierra Wireless, Incorporated\r\n"
        "  Voice Number:\t\t\\+15555550123\r\n"
        "  Hardware Revision:\t1\\.0\r\n"
        "  USB Composition:\t6\r\n"
        "  USB Connection Type:\tUSB [0-3]\\.0\r\n"
        "  Firmware Version:\tSWI9X30C_02\\.33\\.03\\.00\r\n"
        "  Boot Version:\t\tSWI9X30C_02\\.33\\.03\\.00\r\n"
        "  PRI Version:\t\t002\\.045_000 ATT\r\n"
        "  Carrier ID:\t\tAT&T\r\n"
        "  Firmware ID:\t\t1\r\n"
        "  GPS Capability:\tYes\r\n"
        "  Region:\t\t1\r\n"
        "  Technology:\t\tLTE\r\n"
        "==================================\r\n\r\n");
    EXPECT_TRUE(std::regex_match(run.out, expected)) << run.out << run.err;
}

}  // namespace
}  // namespace wexal::e2e
