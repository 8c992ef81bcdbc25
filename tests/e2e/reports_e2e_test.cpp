// The device report through the real binaries: the XML document of a full
// report run, checked byte for byte and by an XML parser, the text form with
// the USB version from a recorded sysfs tree, the report's lines in the log,
// and WEXAL.exe under wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "e2e_harness.h"

namespace wexal::e2e {
namespace {

// Runs the tool in throwaway ToolEnvironment folders and compares its console, report files and
// log with literal text. Scenario lines set what the modem calls return, and WEXAL_SYSFS_ROOT
// picks the tree that stands for the computer; both have to be set before Run to count for that
// run. Text that varies is cut out before the comparison: WithoutTimestamp drops the clock's line
// from a report, while LoggedLines and LoggedFrom reduce the log to the stretch a test expects.
// The Windows run is matched by a pattern instead, since its computer is not a fixture.
const std::string kSearching = "  Searching for device...\r\n\r\n";
// Follows kSearching on the console in front of the report. The report file does not hold either
// text, so only the console comparisons prepend them.
const std::string kInterface = "  Device interface ID: QCQMI0008 \r\n\r\n";
const std::string kLaptopTree = std::string(WEXAL_TEST_FIXTURES_DIR) + "/usb/laptop-two-buses";

// The time-stamp line is the clock's; everything else is fixed. Returns the
// text with that line taken out, and fails the test when it is missing.
std::string WithoutTimestamp(const std::string& text, const std::regex& line) {
    // The match keeps iterators into text, so the prefix and suffix are copied into a new string
    // before returning.
    std::smatch found;
    // EXPECT does not leave the function, so the next line still has to cope with an empty match:
    // it returns the text whole, and the caller's comparison then fails as well. Only the first
    // matching line is cut out, so a second time stamp would also show up as a difference.
    EXPECT_TRUE(std::regex_search(text, found, line)) << text;
    return found.empty() ? text : std::string(found.prefix()) + std::string(found.suffix());
}

// Ends right after the closing tag, with no line break: the file stops there, while the console
// adds one "\r\n". The carrier is AT&T in the text report and has to be escaped here. The
// composition, USB and version lines of the text report have no element in this form.
const char kXmlDocument[] =
    "<?xml version=\"1.0\"?>\r\n<WWANDevice>\r\n"
    "\t<Computer>\r\n\t\t<Manufacturer>NORDWICK</Manufacturer>\r\n\t\t<Model>NW1420AQ01</Model>\r\n\t</Computer>\r\n"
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
    "\t</DeviceConfiguration>\r\n"
    "\t<IMEI>359072061234567</IMEI>\r\n"
    "\t<ICCID>89014103211118510720</ICCID>\r\n"
    "</WWANDevice>";

TEST(ReportsE2e, FullXmlReportIsAWellFormedDocument) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    env.AddEnvironment("WEXAL_SYSFS_ROOT=" + kLaptopTree);
    // The name after -o: carries no extension; the tool adds one by format, so -xml yields
    // device.xml.
    const ToolRun run = env.Run({"-conf", "-im", "-ic", "-ts", "-xml", "-o:", env.Path("device")});
    EXPECT_EQ(run.exitCode, 0);
    // Takes in the leading tab and the closing "\r\n", so that removing the match removes the
    // whole line and leaves its neighbours joined as in kXmlDocument. Month, day and clock fields
    // may have one digit or two: both 2024/3/7 9:5:1 and 2024/11/27 19:45:10 match.
    const std::regex dataTime("\t<DataTime>\\d{4}/\\d{1,2}/\\d{1,2} \\d{1,2}:\\d{1,2}:\\d{1,2}</DataTime>\r\n");
    ASSERT_TRUE(env.Exists("device.xml"));
    EXPECT_EQ(WithoutTimestamp(env.ReadFile("device.xml"), dataTime), kXmlDocument);
    EXPECT_EQ(WithoutTimestamp(run.out, dataTime), kSearching + kInterface + kXmlDocument + "\r\n");
    WEXAL_EXPECT_WELL_FORMED_XML(env.Path("device.xml"));
}

TEST(ReportsE2e, FailedFirmwareInfoStillLeavesAWellFormedFile) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    env.AddEnvironment("WEXAL_SYSFS_ROOT=" + kLaptopTree);
    // The failing call should cost only the elements it feeds, Carrier to Technology, while the
    // model's markup characters check the escaping: EM<7411>& has to become EM&lt;7411&gt;&amp;.
    env.SetScenario("GetFirmwareInfo.result = 5\nGetModelID.model = \"EM<7411>&\"\n");
    const ToolRun run = env.Run({"-conf", "-xml", "-o:", env.Path("device")});
    // Without -ts, -im and -ic there is no time stamp, IMEI or ICCID, so the file can be compared
    // whole. That also proves that the failure message looked for below stays out of the file and
    // that DeviceConfiguration is still closed.
    EXPECT_EQ(env.ReadFile("device.xml"),
              "<?xml version=\"1.0\"?>\r\n<WWANDevice>\r\n"
              "\t<Computer>\r\n\t\t<Manufacturer>NORDWICK</Manufacturer>\r\n\t\t<Model>NW1420AQ01</Model>\r\n"
              "\t</Computer>\r\n"
              "\t<DeviceConfiguration>\r\n"
              "\t\t<ModelID>EM&lt;7411&gt;&amp;</ModelID>\r\n"
              "\t\t<Manufacturer>Quillmoor Wireless, Incorporated</Manufacturer>\r\n"
              "\t\t<VoiceNumber>+15555550123</VoiceNumber>\r\n"
              "\t\t<HardwareRevision>1.0</HardwareRevision>\r\n"
              "\t</DeviceConfiguration>\r\n"
              "</WWANDevice>");
    // The failure is reported on the console only, as an element of its own.
    EXPECT_NE(run.out.find("\t<DeviceConfiguration>Failed to get device configuration</DeviceConfiguration>\r\n"),
              std::string::npos);
    WEXAL_EXPECT_WELL_FORMED_XML(env.Path("device.xml"));
}

TEST(ReportsE2e, TextConfigurationShowsTheUsbVersionOfTheModemsLink) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    env.AddEnvironment("WEXAL_SYSFS_ROOT=" + kLaptopTree);
    const ToolRun run = env.Run({"-conf"});
    EXPECT_EQ(run.out, kSearching + kInterface +
                           "============ Computer ============\r\n  Manufacturer:\t\tNORDWICK\r\n  Model:\t\tNW1420AQ01\r\n"
                           "==== WWAN device configuration ===\r\n"
                           "  Model ID:\t\tQW7411\r\n"
                           "  Manufacturer:\t\tQuillmoor Wireless, Incorporated\r\n"
                           "  Voice Number:\t\t+15555550123\r\n"
                           "  Hardware Revision:\t1.0\r\n"
                           "  USB Composition:\t6\r\n"
                           "  USB Connection Type:\tUSB 3.0\r\n"
                           "  Firmware Version:\tQWF30C_02.33.03.00\r\n"
                           "  Boot Version:\t\tQWF30C_02.33.03.00\r\n"
                           "  PRI Version:\t\t002.045_000 ATT\r\n"
                           "  Carrier ID:\t\tAT&T\r\n"
                           "  Firmware ID:\t\t1\r\n"
                           "  GPS Capability:\tYes\r\n"
                           "  Region:\t\t1\r\n"
                           "  Technology:\t\tLTE\r\n"
                           "==================================\r\n\r\n");

    // Turns the modem into a PCIe one for the second run in the same environment.
    env.SetScenario("GetCompositionInfo.kind = 1\nGetCompositionInfo.interface = 5\n");
    // Names the same variable again; the "Not set" check below holds only if this value replaces
    // the laptop tree.
    env.AddEnvironment("WEXAL_SYSFS_ROOT=" + std::string(WEXAL_TEST_FIXTURES_DIR) + "/usb/module-without-product");
    const ToolRun pcie = env.Run({"-conf"});
    // The three lines are searched for as one piece, which shows that the connection line stands
    // directly between its neighbours and that the USB Composition line is gone.
    EXPECT_NE(pcie.out.find("  Hardware Revision:\t1.0\r\n  Connection Type:\tPCIe\r\n  Firmware Version:"),
              std::string::npos)
        << pcie.out;
    EXPECT_NE(pcie.out.find("  Manufacturer:\t\tNot set\r\n  Model:\t\tNot set\r\n"), std::string::npos);
}

// The information and call lines of the runs' logs, in order, without their
// time stamps and thread IDs, and without the call tracer's timings.
std::vector<std::string> LoggedLines(const ToolEnvironment& env) {
    std::vector<std::string> lines;
    const std::filesystem::path logs = env.Path("appdata/Velmaro/Logs");
    // A directory_iterator on a missing folder would throw; an empty list lets the caller's
    // comparison fail with a readable difference instead.
    if (!std::filesystem::exists(logs)) return lines;
    // The text is captured lazily so that the optional Duration part can match: a greedy capture
    // would swallow it, and "- X() (Duration: 5)" would not shrink to "- X()". The \r? is needed
    // because getline leaves the carriage return of a "\r\n" line and the dot does not match it.
    const std::regex logged("^\\S+ \\S+ \\S+ [0-9a-f]{8} (?:i :   |h : )(.*?)(?: \\(Duration: .*)?\r?$");
    // Order is kept within a file, but the iterator promises none between files. Both callers
    // therefore make a single run in a fresh environment.
    for (const auto& entry : std::filesystem::directory_iterator(logs)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            std::smatch found;
            // Lines of another level or shape fail the match and are dropped silently.
            if (std::regex_match(line, found, logged)) lines.push_back(found[1]);
        }
    }
    return lines;
}

// The block of lines that starts with the first line equal to first.
std::vector<std::string> LoggedFrom(const std::vector<std::string>& lines, const std::string& first, size_t count) {
    const auto start = std::find(lines.begin(), lines.end(), first);
    // Capped at what is left: with 10 lines, a start at index 7 and a count of 5, three lines come
    // back. When first is not found, start is the end and the result is empty, so the comparison
    // fails without reading past the list.
    return std::vector<std::string>(start, start + std::min<size_t>(count, lines.end() - start));
}

TEST(ReportsE2e, EveryReadLeavesItsTraceLineInTheLog) {
    WEXAL_REQUIRE_NATIVE();
    // The first entry of lines is the anchor to search for and their number sets how many log
    // lines are compared, so lines must not be empty. Whatever the log holds after that block is
    // not checked.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string scenario;
        std::vector<std::string> lines;  // from the report object's construction on
    };
    // The log holds raw codes where the reports hold words: Technology 3, Carrier 4 and
    // GPSCapability 1 appear there as LTE, AT&T and Yes. Failed reads still log the values next to
    // their rCode, as the IMEI with rCode 7 shows. Failed firmware revisions leave no line at all.
    // In the XML case the base constructor is traced before the derived one, and GetDeviceConfig
    // still logs under the base class's name.
    const Case cases[] = {
        {"TextHealthy",
         {"-conf", "-im", "-ic"},
         "",
         {"+ CDeviceConfig::CDeviceConfig()", "- CDeviceConfig::CDeviceConfig()",
          "+ CDeviceConfig::GetComputerManufacturerAndModel()", "- CDeviceConfig::GetComputerManufacturerAndModel()",
          "+ CDeviceConfig::GetDeviceConfig()", "GetModelID: rCode 0", "GetManufacturer: rCode 0",
          "GetVoiceNumber: rCode 0", "GetHardwareRevision: rCode 0", "USB Composition: 6",
          "USB Connection Type: USB 3.0", "F/W Version: QWF30C_02.33.03.00", "Boot Version: QWF30C_02.33.03.00",
          "PRI Version: 002.045_000 ATT", "GetFirmwareInfo: rCode 0",
          "FirmwareID: 1 Technology: 3 Carrier: 4 Region: 1 GPSCapability: 1", "- CDeviceConfig::GetDeviceConfig()",
          "+ CDeviceConfig::GetImei()",
          "GetSerialNumbers: rCode 0 szSerialNum: LF93917211031016 szDeviceId: 359072061234567 szMeid: 35907206123456",
          "- CDeviceConfig::GetImei()", "+ CDeviceConfig::GetIccid()",
          "UIMGetICCID: rCode 0 _szIccid: 89014103211118510720", "- CDeviceConfig::GetIccid()"}},
        {"TextPcieWithoutRevisions",
         {"-conf"},
         "GetCompositionInfo.kind = 1\nGetCompositionInfo.interface = 5\nGetFirmwareRevisions.result = 3\n"
         "GetFirmwareInfo.gps = keep\n",
         {"+ CDeviceConfig::CDeviceConfig()", "- CDeviceConfig::CDeviceConfig()",
          "+ CDeviceConfig::GetComputerManufacturerAndModel()", "- CDeviceConfig::GetComputerManufacturerAndModel()",
          "+ CDeviceConfig::GetDeviceConfig()", "GetModelID: rCode 0", "GetManufacturer: rCode 0",
          "GetVoiceNumber: rCode 0", "GetHardwareRevision: rCode 0", "Connection Type: PCIe",
          "GetFirmwareInfo: rCode 0", "FirmwareID: 1 Technology: 3 Carrier: 4 Region: 1 GPSCapability: -1",
          "- CDeviceConfig::GetDeviceConfig()"}},
        {"XmlFailedReads",
         {"-conf", "-im", "-ic", "-xml"},
         "GetSerialNumbers.result = 7\nUIMGetICCID.result = 3\nGetManufacturer.result = 1\n"
         "GetFirmwareInfo.result = 6\n",
         {"+ CDeviceConfig::CDeviceConfig()", "- CDeviceConfig::CDeviceConfig()",
          "+ CDeviceConfigXml::CDeviceConfigXml()", "- CDeviceConfigXml::CDeviceConfigXml()",
          "+ CDeviceConfigXml::GetComputerManufacturerAndModel()",
          "- CDeviceConfigXml::GetComputerManufacturerAndModel()", "+ CDeviceConfig::GetDeviceConfig()",
          "GetModelID: rCode 0", "GetManufacturer: rCode 1", "GetVoiceNumber: rCode 0", "GetHardwareRevision: rCode 0",
          "GetFirmwareInfo: rCode 6", "FirmwareID: 1 Technology: 3 Carrier: 4 Region: 1 GPSCapability: 1",
          "- CDeviceConfig::GetDeviceConfig()", "+ CDeviceConfig::GetImei()",
          "GetSerialNumbers: rCode 7 szSerialNum: LF93917211031016 szDeviceId: 359072061234567 szMeid: 35907206123456",
          "- CDeviceConfig::GetImei()", "+ CDeviceConfig::GetIccid()",
          "UIMGetICCID: rCode 3 _szIccid: 89014103211118510720", "- CDeviceConfig::GetIccid()"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new environment per case keeps the earlier cases' logs out of LoggedLines.
        ToolEnvironment env;
        env.AddEnvironment("WEXAL_SYSFS_ROOT=" + kLaptopTree);
        if (!c.scenario.empty()) env.SetScenario(c.scenario);
        // Holds for the failed reads too: they do not change the exit code.
        EXPECT_EQ(env.Run(c.args).exitCode, 0);
        EXPECT_EQ(LoggedFrom(LoggedLines(env), c.lines.front(), c.lines.size()), c.lines);
    }
}

TEST(ReportsE2e, PowerModeSwitchLogsEachReadAndTheSet) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    // The modem reaches FTM on the second poll and is back online on the first.
    env.SetScenario("GetPower.mode = 0, 0, 2, 2, 0\n");
    EXPECT_EQ(env.Run({"-ant", "0", "-mod", "3", "-bnd", "1", "-cha", "100"}).exitCode, 0);
    std::vector<std::string> power;
    for (const std::string& line : LoggedLines(env)) {
        if (line.find("Power") != std::string::npos) power.push_back(line);
    }
    // Each GetPower takes the next value of the scenario's list 0, 0, 2, 2, 0. The first 0 is the
    // read before the switch, then 0 and 2 are the polls with iRetry 0 and 1. The next 2 is the
    // read before switching back, and the last 0 ends that wait at iRetry 0. One read more or less
    // would shift all later values.
    EXPECT_EQ(power, (std::vector<std::string>{"::GetPower: rCode 0 oPowerMode: 0", "SetPower: rCode 0",
                                                "::GetPower: rCode 0 oPowerMode: 0 iRetry: 0",
                                                "::GetPower: rCode 0 oPowerMode: 2 iRetry: 1",
                                                "::GetPower: rCode 0 oPowerMode: 2", "SetPower: rCode 0",
                                                "::GetPower: rCode 0 oPowerMode: 0 iRetry: 0"}));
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
        "  Model ID:\t\tQW7411\r\n"
        "  Manufacturer:\t\tQuillmoor Wireless, Incorporated\r\n"
        "  Voice Number:\t\t\\+15555550123\r\n"
        "  Hardware Revision:\t1\\.0\r\n"
        "  USB Composition:\t6\r\n"
        "  USB Connection Type:\tUSB [0-3]\\.0\r\n"
        "  Firmware Version:\tQWF30C_02\\.33\\.03\\.00\r\n"
        "  Boot Version:\t\tQWF30C_02\\.33\\.03\\.00\r\n"
        "  PRI Version:\t\t002\\.045_000 ATT\r\n"
        "  Carrier ID:\t\tAT&T\r\n"
        "  Firmware ID:\t\t1\r\n"
        "  GPS Capability:\tYes\r\n"
        "  Region:\t\t1\r\n"
        "  Technology:\t\tLTE\r\n"
        "==================================\r\n\r\n");
    // regex_match has to cover the whole output, so extra text before or after the report fails
    // the test. The shared console texts go into the pattern unescaped, which works because their
    // only special characters are dots, and a dot also matches itself.
    EXPECT_TRUE(std::regex_match(run.out, expected)) << run.out << run.err;
}

}  // namespace
}  // namespace wexal::e2e
