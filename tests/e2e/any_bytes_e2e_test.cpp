// Whatever bytes the modem library and the host hand over, the XML report
// stays a document every XML parser reads, the text report keeps one byte
// per character, and host files that are no regular files neither stall nor
// flood the run.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>

#include "e2e_harness.h"
#include "sanitized_build.h"

namespace wexal::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kSearching = "  Searching for device...\r\n\r\n";
const std::string kInterface = "  Device interface ID: QCQMI0008 \r\n\r\n";

// A model with "®", a manufacturer with "é", a hardware revision with an
// ESC sequence and a 0x01, and a firmware string with "®" again, as 8-bit
// text in the ANSI code page of the target (UTF-8 on Linux, 1252 under
// wine).
std::string Scenario(const std::string& registered, const std::string& eAcute) {
    return "GetModelID.model = \"QW7411" + registered + "\"\n" +
           "GetManufacturer.manufacturer = \"Soci" + eAcute + "t" + eAcute + " Modem\"\n" +
           "GetHardwareRevision.revision = \"1.0\\x1B[2J\\x01\"\n" +
           "GetFirmwareRevisions.firmware = \"QWF30C_02.33" + registered + " r8209\"\n";
}

const std::string kXmlConfiguration =
    "\t<DeviceConfiguration>\r\n"
    "\t\t<ModelID>QW7411&#174;</ModelID>\r\n"
    "\t\t<Manufacturer>Soci&#233;t&#233; Modem</Manufacturer>\r\n"
    "\t\t<VoiceNumber>+15555550123</VoiceNumber>\r\n"
    "\t\t<HardwareRevision>1.0&#65533;[2J&#65533;</HardwareRevision>\r\n"
    "\t\t<Carrier>AT&amp;T</Carrier>\r\n"
    "\t\t<FirmwareId>1</FirmwareId>\r\n"
    "\t\t<GPSCapability>Yes</GPSCapability>\r\n"
    "\t\t<Region>1</Region>\r\n"
    "\t\t<Technology>LTE</Technology>\r\n"
    "\t</DeviceConfiguration>\r\n";

// The text configuration block with each character as `registered`,
// `eAcute` encode it.
std::string TextConfiguration(const std::string& registered, const std::string& eAcute, const std::string& usb) {
    return "==== WWAN device configuration ===\r\n"
           "  Model ID:\t\tQW7411" + registered + "\r\n"
           "  Manufacturer:\t\tSoci" + eAcute + "t" + eAcute + " Modem\r\n"
           "  Voice Number:\t\t+15555550123\r\n"
           "  Hardware Revision:\t1.0\x1B[2J\x01\r\n"
           "  USB Composition:\t6\r\n"
           "  USB Connection Type:\tUSB " + usb + ".0\r\n"
           "  Firmware Version:\tQWF30C_02.33" + registered + "\r\n"
           "  Boot Version:\t\tQWF30C_02.33.03.00\r\n"
           "  PRI Version:\t\t002.045_000 ATT\r\n"
           "  Carrier ID:\t\tAT&T\r\n"
           "  Firmware ID:\t\t1\r\n"
           "  GPS Capability:\tYes\r\n"
           "  Region:\t\t1\r\n"
           "  Technology:\t\tLTE\r\n"
           "==================================\r\n";
}

// A copy of the recorded laptop tree in the run's folder, to be changed.
std::string LaptopTreeCopy(const ToolEnvironment& env) {
    const std::string root = env.Path("sysfs");
    fs::copy(std::string(WEXAL_TEST_FIXTURES_DIR) + "/usb/laptop-two-buses", root, fs::copy_options::recursive);
    return root;
}

TEST(AnyBytesE2e, LinuxReportsCarryEveryCharacterInBothForms) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    const std::string sysfs = LaptopTreeCopy(env);
    env.WriteFile("sysfs/class/dmi/id/sys_vendor", "Caf\xC3\xA9 GmbH\n");
    env.AddEnvironment("WEXAL_SYSFS_ROOT=" + sysfs);
    env.SetScenario(Scenario("\\xC2\\xAE", "\\xC3\\xA9"));

    const ToolRun xml = env.Run({"-conf", "-xml", "-o:", env.Path("device")});
    const std::string document =
        "<?xml version=\"1.0\"?>\r\n<WWANDevice>\r\n"
        "\t<Computer>\r\n\t\t<Manufacturer>Caf&#233; GmbH</Manufacturer>\r\n\t\t<Model>NW1420AQ01</Model>\r\n"
        "\t</Computer>\r\n" +
        kXmlConfiguration + "</WWANDevice>";
    EXPECT_EQ(env.ReadFile("device.xml"), document);
    EXPECT_EQ(xml.out, kSearching + kInterface + document + "\r\n");
    env.WriteFile("console.xml", xml.out.substr(kSearching.size() + kInterface.size()));

    // The file holds one byte per character; the console, not a terminal
    // here, gets the locale's UTF-8 and the control bytes as they came.
    const ToolRun text = env.Run({"-conf", "-o:", env.Path("device")});
    auto computer = [](const std::string& eAcute) {
        return "============ Computer ============\r\n  Manufacturer:\t\tCaf" + eAcute +
               " GmbH\r\n  Model:\t\tNW1420AQ01\r\n";
    };
    EXPECT_EQ(env.ReadFile("device.txt"), "\r\n" + computer("\xE9") + TextConfiguration("\xAE", "\xE9", "3"));
    EXPECT_EQ(text.out, kSearching + kInterface + "\r\n" + computer("\xC3\xA9") +
                            TextConfiguration("\xC2\xAE", "\xC3\xA9", "3") + "\r\n");
    if (ToolEnvironment::HaveXmllint()) {
        EXPECT_TRUE(ToolEnvironment::XmllintAccepts(env.Path("console.xml")));
    }
    WEXAL_EXPECT_WELL_FORMED_XML(env.Path("device.xml"));
}

TEST(AnyBytesE2e, WindowsReportsCarryEveryModemCharacterInBothForms) {
    WEXAL_REQUIRE_WINDOWS();
    ToolEnvironment env;
    env.SetScenario(Scenario("\\xAE", "\\xE9"));  // code page 1252, wine's ANSI code page

    env.RunWindows({"-conf", "-xml", "-o:", ToolEnvironment::WinePath(env.Path("device"))});
    const std::string document = env.ReadFile("device.xml");
    EXPECT_NE(document.find(kXmlConfiguration), std::string::npos) << document;

    env.RunWindows({"-conf", "-o:", ToolEnvironment::WinePath(env.Path("device"))});
    const std::string report = env.ReadFile("device.txt");
    const std::string block = TextConfiguration("\xAE", "\xE9", "0");
    // The USB version is whatever wine's USB stack reports.
    const size_t usb = block.find("USB Connection Type:\tUSB ") + std::string("USB Connection Type:\tUSB ").size();
    const size_t found = report.find(block.substr(0, usb));
    ASSERT_NE(found, std::string::npos) << report;
    EXPECT_EQ(report.substr(found + usb + 1), block.substr(usb + 1));
    WEXAL_EXPECT_WELL_FORMED_XML(env.Path("device.xml"));
}

// Runs the tool with a bound on its memory, and frees it from a FIFO it
// should never have waited on, so a regression fails instead of hanging or
// exhausting the machine.
ToolRun RunGuarded(const ToolEnvironment& env, const std::vector<std::string>& args, const std::string& fifo,
                   bool* finishedInTime) {
    rlimit previous{};
    getrlimit(RLIMIT_AS, &previous);
    rlimit bounded = previous;
    constexpr rlim_t kBound = rlim_t(2) << 30;
    if (bounded.rlim_max == RLIM_INFINITY || bounded.rlim_max > kBound) bounded.rlim_cur = kBound;
    if (kMayBoundAddressSpace) setrlimit(RLIMIT_AS, &bounded);
    std::future<ToolRun> run = std::async(std::launch::async, [&] { return env.Run(args); });
    *finishedInTime = run.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    if (!*finishedInTime) {
        const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) close(writer);
    }
    ToolRun finished = run.get();
    if (kMayBoundAddressSpace) setrlimit(RLIMIT_AS, &previous);
    return finished;
}

TEST(AnyBytesE2e, HostFilesThatAreNoRegularFilesNeitherStallNorFloodTheRun) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    const std::string sysfs = LaptopTreeCopy(env);
    const std::string devices = sysfs + "/bus/usb/devices/";
    // The SuperSpeed modem's product string and the host's model.
    fs::remove(devices + "2-2/product");
    ASSERT_EQ(mkfifo((devices + "2-2/product").c_str(), 0600), 0);
    fs::remove(sysfs + "/class/dmi/id/product_name");
    fs::create_symlink("/dev/zero", sysfs + "/class/dmi/id/product_name");
    // The keyboard's product string, met earlier in the walk.
    fs::remove(devices + "1-1.1/product");
    fs::create_symlink("/dev/zero", devices + "1-1.1/product");
    env.AddEnvironment("WEXAL_SYSFS_ROOT=" + sysfs);

    bool finishedInTime = false;
    const ToolRun run = RunGuarded(env, {"-conf"}, devices + "2-2/product", &finishedInTime);
    EXPECT_TRUE(finishedInTime);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("  Manufacturer:\t\tNORDWICK\r\n  Model:\t\tNot set\r\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  USB Connection Type:\tUSB 3.0\r\n"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace wexal::e2e
