// The tool through the QMI modem library (libwexal-qmi.so) against the
// emulated QMI modem on a pseudo-terminal: the reports byte for byte, the
// PIN change's fallback, factory test mode, the operations QMI has no form
// for, and a modem that goes silent, hangs up or sends garbage.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_harness.h"
#include "emulated_modem.h"
#include "log_lines.h"

extern char** environ;

namespace wexal::e2e {
namespace {

const std::string kComputerText =
    "============ Computer ============\r\n  Manufacturer:\t\tNot set\r\n  Model:\t\tNot set\r\n";
// A text run ends with an empty line.
const std::string kEnd = "\r\n";

TEST(QmiE2e, DeviceReportAndSignalSamplesInXmlByteForByte) {
    WEXAL_REQUIRE_QMI();
    ToolEnvironment env;
    EmulatedModem modem(env, "");
    const ToolRun run = env.Run({"-conf", "-im", "-ic", "-rs", "2", "-xml", "-o:", "device"});
    const std::string document =
        "<?xml version=\"1.0\"?>\r\n<WWANDevice>\r\n"
        "\t<Computer>\r\n\t\t<Manufacturer>Not set</Manufacturer>\r\n\t\t<Model>Not set</Model>\r\n\t</Computer>\r\n"
        "\t<DeviceConfiguration>\r\n"
        "\t\t<ModelID>QW7411</ModelID>\r\n"
        "\t\t<Manufacturer>Quillmoor Wireless, Incorporated</Manufacturer>\r\n"
        "\t\t<VoiceNumber>+15555550123</VoiceNumber>\r\n"
        "\t\t<HardwareRevision>1.0</HardwareRevision>\r\n"
        "\t\t<Carrier>AT&amp;T</Carrier>\r\n"
        "\t\t<FirmwareId>1104405</FirmwareId>\r\n"
        "\t\t<GPSCapability>No</GPSCapability>\r\n"
        "\t\t<Region>0</Region>\r\n"
        "\t\t<Technology>LTE</Technology>\r\n"
        "\t</DeviceConfiguration>\r\n"
        "\t<IMEI>359072061234567</IMEI>\r\n"
        "\t<ICCID>89014103211118510720</ICCID>\r\n"
        "\t<SingnalStrengths>\r\n"
        "\t\t<SS LTERssi=\"-62\" LteRsrp=\"-93\" LteRsrq=\"-9\" LteSnr=\"120\"/>\r\n"
        "\t\t<SS LTERssi=\"-62\" LteRsrp=\"-93\" LteRsrq=\"-9\" LteSnr=\"120\"/>\r\n"
        "\n\t</SingnalStrengths>\r\n"
        "</WWANDevice>";
    EXPECT_EQ(run.out, modem.BoundLines() + document + "\r\n");
    EXPECT_EQ(env.ReadFile("device.xml"), document);
    EXPECT_EQ(run.exitCode, 0);
    // The ICCID comes from the card's EF ICCID, read as BCD.
    EXPECT_EQ(modem.CountRequests("UimReadTransparent"), 1u);
}

TEST(QmiE2e, TextReportOfAnotherVendorsModemLeavesOutWhatItLacks) {
    WEXAL_REQUIRE_QMI();
    ToolEnvironment env;
    EmulatedModem modem(env,
                        "DmsVendorGetCurrentFirmware.result = 71\n"
                        "DmsVendorGetUsbComposition.result = 71\n"
                        "DmsGetManufacturer.manufacturer = \"Tarnholm\"\n"
                        "DmsGetModel.model = \"TM120-GL\"\n"
                        "DmsGetRevision.revision = \"TM120GLAR02A07M4G\"\n"
                        "DmsGetIds.esn = keep\n"
                        "DmsGetIds.meid = keep\n"
                        "DmsGetMsisdn.result = 16\n");
    const ToolRun run = env.Run({"-conf", "-im"});
    EXPECT_EQ(run.out, modem.BoundLines() + kComputerText +
                           "==== WWAN device configuration ===\r\n"
                           "  Model ID:\t\tTM120-GL\r\n"
                           "  Manufacturer:\t\tTarnholm\r\n"
                           "  Hardware Revision:\t1.0\r\n"
                           "  USB Connection Type:\tUSB 0.0\r\n"
                           "  Firmware Version:\tTM120GLAR02A07M4G\r\n"
                           "  Boot Version:\t\t\r\n"
                           "  PRI Version:\t\t\r\n"
                           "  Carrier ID:\t\tUnkown\r\n"
                           "  Firmware ID:\t\t0\r\n"
                           "  GPS Capability:\tNo\r\n"
                           "  Region:\t\t0\r\n"
                           "  Technology:\t\tLTE\r\n"
                           "==================================\r\n"
                           "  IMEI:\t\t\t359072061234567\r\n" + kEnd);
    // The modem's QMI errors reach the log as 1000 + N.
    const std::string log = AllLogs(env);
    EXPECT_NE(log.find("GetVoiceNumber: rCode 1016"), std::string::npos);
    EXPECT_NE(log.find("GetSerialNumbers: rCode 0 szSerialNum:  szDeviceId: 359072061234567 szMeid: "),
              std::string::npos);
}

// Without WEXAL_MODEM_LIBRARY and without a vendor's libGobiApi.so, the tool
// takes the QMI library from its build folder or its installed library folder.
TEST(QmiE2e, TechnologyAndGpsComeFromTheRadioInterfacesAndTheServices) {
    WEXAL_REQUIRE_QMI();
    struct Case {
        const char* scenario;
        const char* technology;
        const char* gps;
    };
    const Case cases[] = {
        {"DmsGetCapabilities.radioInterfaces = \"1, 2\"\nCtlGetVersionInfo.services = \"0 2 3 11 16\"\n", "CDMA", "Yes"},
        {"DmsGetCapabilities.radioInterfaces = \"4, 5\"\n", "UMTS", "No"},
        {"DmsGetCapabilities.result = 71\n", "Unknown", "No"},
        // Not supported: the other fields are still read.
        {"DmsGetCapabilities.result = 94\n", "Unknown", "No"},
        // Numbers no radio interface, composition or mode has: read as
        // numbers, never loaded as QMI's enumerations.
        {"DmsGetCapabilities.radioInterfaces = \"200, 8\"\nDmsVendorGetUsbComposition.current = 250\n", "LTE", "No"},
    };
    for (const Case& c : cases) {
        ToolEnvironment env;
        EmulatedModem modem(env, c.scenario);
        const ToolRun run = env.Run({"-conf", "-xml"});
        EXPECT_NE(run.out.find(std::string("\t\t<GPSCapability>") + c.gps + "</GPSCapability>\r\n\t\t<Region>0</Region>\r\n"
                               "\t\t<Technology>" + c.technology + "</Technology>\r\n"),
                  std::string::npos)
            << c.scenario << run.out;
        // Nothing on standard error: no warning of libqmi, and on a
        // sanitized build no report of an enumeration loaded out of range.
        EXPECT_EQ(run.err, "") << c.scenario;
    }
}

TEST(QmiE2e, ARunAllocatesOnlyTheClientsItUsesAndReleasesEach) {
    WEXAL_REQUIRE_QMI();
    struct Case {
        std::vector<std::string> switches;
        const char* scenario;
        std::vector<std::string> services;  // allocated, in the order of first use
        const char* mask;                   // the binder's log line
        const char* iccidRequest;           // the request that read the ICCID, if any
    };
    const Case cases[] = {
        {{"-im"}, "", {"2"}, "mask= 0x00000007", nullptr},
        {{"-rs", "1"}, "", {"3"}, "mask= 0x00000007", nullptr},
        {{"-im", "-ic"}, "", {"2", "11"}, "mask= 0x00000007", "UimReadTransparent"},
        // A modem without the UIM service: no UIM client is asked for, the ICCID comes from DMS.
        {{"-ic"}, "CtlGetVersionInfo.services = \"0 2 3\"\n", {"2"}, "mask= 0x00000003", "DmsUimGetIccid"},
    };
    for (const Case& c : cases) {
        ToolEnvironment env;
        EmulatedModem modem(env, c.scenario);
        const ToolRun run = env.Run(c.switches);
        std::vector<std::string> allocated;
        std::vector<std::string> released;
        for (const std::string& line : modem.Requests()) {
            const size_t at = line.find(" service=");
            if (at == std::string::npos) continue;
            const std::string service = line.substr(at + 9, line.find_first_of(" ", at + 9) - at - 9);
            if (line.rfind("CtlAllocateCid", 0) == 0) allocated.push_back(service);
            if (line.rfind("CtlReleaseCid", 0) == 0) released.insert(released.begin(), service);
        }
        EXPECT_EQ(allocated, c.services) << c.switches[0] << c.scenario;
        // The service list is asked once, when the port opens.
        EXPECT_EQ(modem.CountRequests("CtlGetVersionInfo"), 1u) << c.switches[0] << c.scenario;
        EXPECT_EQ(released, c.services) << "every client released, the last allocated first";
        EXPECT_NE(AllLogs(env).find(std::string("CBinder::Connect() rCode= 0 ") + c.mask), std::string::npos)
            << c.switches[0] << c.scenario;
        if (c.iccidRequest) {
            EXPECT_EQ(modem.CountRequests(c.iccidRequest), 1u) << c.scenario;
            EXPECT_NE(run.out.find("ICCID:\t\t89014103211118510720"), std::string::npos) << run.out;
        }
    }
}

TEST(QmiE2e, TheToolFallsBackToTheQmiLibraryBesideItOrInstalled) {
    WEXAL_REQUIRE_QMI();
    const std::string library = kQmiLibrary;
    const std::string buildFolder = library.substr(0, library.rfind('/'));
    ASSERT_EQ(access((buildFolder + "/wexal").c_str(), X_OK), 0) << "wexal and the library share the build folder";
    struct Layout {
        const char* name;
        std::string executable;  // relative to the environment's folder, empty: the build's own
        std::string libraryCopy;
    };
    const Layout layouts[] = {
        {"build tree", "", ""},
        {"installed", "usr/bin/wexal", std::string("usr/") + WEXAL_INSTALL_LIBDIR + "/wexal/libwexal-qmi.so"},
    };
    for (const Layout& layout : layouts) {
        ToolEnvironment env;
        EmulatedModem modem(env, "");
        env.AddEnvironment("WEXAL_MODEM_LIBRARY=");
        std::string loaded = library;
        if (!layout.executable.empty()) {
            std::filesystem::create_directories(std::filesystem::path(env.Path(layout.executable)).parent_path());
            std::filesystem::create_directories(std::filesystem::path(env.Path(layout.libraryCopy)).parent_path());
            std::filesystem::copy_file(buildFolder + "/wexal", env.Path(layout.executable));
            std::filesystem::copy_file(library, env.Path(layout.libraryCopy));
            // Its QMI half is installed beside it.
            std::filesystem::copy_file(buildFolder + "/libwexal-qmi-protocol.so",
                                       std::filesystem::path(env.Path(layout.libraryCopy)).parent_path() /
                                           "libwexal-qmi-protocol.so");
            env.UseExecutables(env.Path(layout.executable), "");
            loaded = env.Path("usr/bin/../") + WEXAL_INSTALL_LIBDIR + "/wexal/libwexal-qmi.so";
        }
        const ToolRun run = env.Run({"-im"});
        EXPECT_EQ(run.out, modem.BoundLines() + kComputerText + "  IMEI:\t\t\t359072061234567\r\n" + kEnd) << layout.name;
        const std::string log = AllLogs(env);
        EXPECT_NE(log.find(" i :   Unable to load the modem library libGobiApi.so: "), std::string::npos) << layout.name;
        EXPECT_NE(log.find(" i :   Loaded the modem library " + loaded + "\r\n"), std::string::npos)
            << layout.name << "\n" << log;
    }
}

TEST(QmiE2e, PinChangeSaysTheAttemptsTheSimHasLeftAndNoPinIsWrittenAnywhere) {
    WEXAL_REQUIRE_QMI();
    ToolEnvironment env;
    EmulatedModem modem(env, "Sim.pin = \"24681357\"\nSim.attempts = 3\n");
    // Even with GLib's debug output asked for, libqmi shows no message content.
    env.AddEnvironment("G_MESSAGES_DEBUG=all");
    const ToolRun changed = env.Run({"-chp", "24681357", "13572468", "13572468"});
    EXPECT_EQ(changed.out, modem.BoundLines() + "PIN Successfuly Changed\r\n" + kComputerText + kEnd);
    // The new PIN holds: changing it back needs it as the current PIN.
    const ToolRun back = env.Run({"-chp", "13572468", "24681357", "24681357"});
    EXPECT_EQ(back.out, modem.BoundLines() + "PIN Successfuly Changed\r\n" + kComputerText + kEnd);
    // A wrong current PIN costs one of the three attempts, and the message
    // says so; three more leave the SIM blocked, which it says too.
    const ToolRun wrong = env.Run({"-chp", "90919293", "13572468", "13572468"});
    EXPECT_EQ(wrong.out, modem.BoundLines() + "Incorrect PIN, 2 attempts remaining\r\n" + kComputerText + kEnd);
    env.Run({"-chp", "90919293", "13572468", "13572468"});
    env.Run({"-chp", "90919293", "13572468", "13572468"});
    const ToolRun blocked = env.Run({"-chp", "90919293", "13572468", "13572468"});
    EXPECT_EQ(blocked.out, modem.BoundLines() + "Out of Attempts\r\n" + kComputerText + kEnd);
    EXPECT_EQ(modem.CountRequests("UimChangePin"), 6u);
    EXPECT_EQ(modem.CountRequests("UimChangePin client=1 tx=1 session=0 pin=1 old=\"********\" new=\"********\" -> 12"), 3u);

    // The vendor's operation answers over QMI itself: no fallback is needed.
    const std::string log = AllLogs(env);
    EXPECT_NE(log.find("VelUIMChangePin: rCode 0"), std::string::npos);
    EXPECT_NE(log.find("VelUIMChangePin: rCode 1012"), std::string::npos);
    EXPECT_NE(log.find("VelUIMChangePin: rCode 1035"), std::string::npos);
    size_t fallbacks = 0;
    for (size_t at = log.find(" UIMChangePin: rCode"); at != std::string::npos; at = log.find(" UIMChangePin: rCode", at + 1)) {
        ++fallbacks;
    }
    EXPECT_EQ(fallbacks, 0u);
    for (const char* pin : {"24681357", "13572468", "90919293"}) {
        EXPECT_EQ(log.find(pin), std::string::npos) << pin;
        for (const std::string& line : modem.Requests()) EXPECT_EQ(line.find(pin), std::string::npos) << line;
        for (const ToolRun* run : {&changed, &back, &wrong}) EXPECT_EQ(run->err.find(pin), std::string::npos) << pin;
    }
}

// A modem without the UIM service changes the PIN through DMS's older
// form, with the same messages.
TEST(QmiE2e, PinChangeWithoutUimTakesTheDmsForm) {
    WEXAL_REQUIRE_QMI();
    ToolEnvironment env;
    EmulatedModem modem(env, "CtlAllocateCid.result[11] = 31\nSim.pin = \"1234\"\n");
    const ToolRun wrong = env.Run({"-chp", "4321", "5678", "5678"});
    EXPECT_EQ(wrong.out, modem.BoundLines() + "Incorrect PIN, 2 attempts remaining\r\n" + kComputerText + kEnd);
    const ToolRun changed = env.Run({"-chp", "1234", "5678", "5678"});
    EXPECT_EQ(changed.out, modem.BoundLines() + "PIN Successfuly Changed\r\n" + kComputerText + kEnd);
    EXPECT_EQ(modem.CountRequests("DmsUimChangePin"), 2u);
}

TEST(QmiE2e, FtmSweepEntersFactoryTestModeAndLeavesIt) {
    WEXAL_REQUIRE_QMI();
    ToolEnvironment env;
    EmulatedModem modem(env, "");
    const ToolRun run = env.Run({"-ant", "0", "-mod", "1", "-bnd", "1", "-cha", "10700"});
    // QMI has no public FTM receive-level request: the measurement fails.
    EXPECT_EQ(run.out, modem.BoundLines() + kComputerText +
                           "===== Signal strength FTM =====\r\n"
                           "  Antenna: 0 Mode: 1 Band: 1 Channel: 10700 Bandwidth: 0\r\n"
                           "  Failed to get Signal Strength FTM.\r\n" + kEnd);
    EXPECT_EQ(modem.ModeChanges(), (std::vector<std::string>{"mode=2", "mode=0"}));
    EXPECT_NE(AllLogs(env).find("::VelNasGetRssiFtm: return= 1071"), std::string::npos);
}

TEST(QmiE2e, OperationsWithoutAQmiFormGiveTheToolsFailureLines) {
    WEXAL_REQUIRE_QMI();
    ToolEnvironment env;
    EmulatedModem modem(env, "");
    const ToolRun dumps = env.Run({"-gcd:", "dumps"});
    EXPECT_EQ(dumps.out, modem.BoundLines() + "  Failed to get device crash dumps (error code: 1071).\r\n");
    const ToolRun sar = env.Run({"-sarget", "-TECH", "0", "-BAND", "1", "-STATE", "1", "-MODULATION", "0", "-SLOT", "1"});
    const ToolRun antenna = env.Run({"-antget", "3"});
    EXPECT_EQ(sar.out, "  Error: SAR Backoff get value failed \n  Error Code: 1071\r\n");
    // The tool relies on no result of the antenna table read: it prints the
    // table the library left untouched.
    EXPECT_EQ(antenna.out, "  Band Value: 255, GPIO Length: 0, GPIO Instances: \r\n");
    EXPECT_EQ(sar.exitCode, 0);
    EXPECT_EQ(antenna.exitCode, 0);
    // None of them reached the modem: the library answers them itself.
    for (const std::string& line : modem.Requests()) EXPECT_EQ(line.rfind("Unknown", 0), std::string::npos) << line;
}

TEST(QmiE2e, CompositionIsSetThroughTheVendorMessageAndTheModemResets) {
    WEXAL_REQUIRE_QMI();
    ToolEnvironment env;
    EmulatedModem modem(env, "");
    const ToolRun run = env.Run({"-usbcomp:", "8"});
    EXPECT_EQ(run.out, modem.BoundLines() + "  USB composition set to 8. Reseting device ...\r\n");
    EXPECT_EQ(modem.CountRequests("DmsVendorSetUsbComposition client=1 tx=1 composition=8 -> 0"), 1u) << modem.Requests().size();
    EXPECT_EQ(modem.ModeChanges(), (std::vector<std::string>{"mode=3", "mode=4"}));
    const ToolRun refused = env.Run({"-usbcomp:", "11"});
    EXPECT_EQ(refused.out, modem.BoundLines() + "  Failed to set USB composition (error code: 1048).\r\n");
}

TEST(QmiE2e, AModemThatFallsSilentEndsTheRunWithFailureLines) {
    WEXAL_REQUIRE_QMI();
    ToolEnvironment env;
    // The first signal reading answers, every later one goes unanswered.
    EmulatedModem modem(env, "NasGetSignalInfo.silent = 0, 1\nDmsGetIds.silent = 1\n");
    const ToolRun run = env.Run({"-im", "-rs", "3"});
    EXPECT_EQ(run.out, modem.BoundLines() + kComputerText +
                           "  Failed to get IMEI (error code: 2003).\r\n"
                           "===== Signal strength =====\r\n"
                           "  LTE Rssi==-62 LteRsrp=-93 LteRsrq=-9 LteSnr=120\r\n"
                           "  Failed to get Signal Strength Info (error code: 2003).\r\n"
                           "  Failed to get Signal Strength Info (error code: 2003).\r\n"
                           "\r\n");
    EXPECT_EQ(run.exitCode, 0);
}

TEST(QmiE2e, AModemThatNeverAnswersFailsTheBindingOnTime) {
    WEXAL_REQUIRE_QMI();
    ToolEnvironment env;
    EmulatedModem modem(env, "CtlGetVersionInfo.silent = 1\n");
    const ToolRun run = env.Run({"-im"});
    EXPECT_EQ(run.out, "  Searching for device...\r\n\r\n  Unable to enumerate devices. \r\n\r\n");
    EXPECT_EQ(run.exitCode, 0);
    // Opening is bounded too: the connection and each of the binder's three
    // attempts to allocate the clients time out.
    EXPECT_EQ(modem.CountRequests("CtlGetVersionInfo"), 4u);
    const std::string log = AllLogs(env);
    EXPECT_NE(log.find("rCode: 2003"), std::string::npos);
    EXPECT_NE(log.find("CBinder::Connect() rCode= 2003 mask= 0x00000000 idx= 3"), std::string::npos);
}

// A modem still starting may let the first version requests go
// unanswered: each second without an answer asks again, within the timeout.
TEST(QmiE2e, AModemThatMissesItsFirstVersionRequestIsAskedAgain) {
    WEXAL_REQUIRE_QMI();
    ToolEnvironment env;
    EmulatedModem modem(env, "CtlGetVersionInfo.silent = 1, 0\n");
    env.AddEnvironment("WEXAL_QMI_TIMEOUT_MS=5000");
    const ToolRun run = env.Run({"-im"});
    EXPECT_NE(run.out.find("  IMEI:\t\t\t359072061234567\r\n"), std::string::npos) << run.out;
    EXPECT_EQ(modem.CountRequests("CtlGetVersionInfo"), 2u);
}

// Discovery from sysfs: no QMI port is no device; a port whose node is
// missing (the module is gone) is a device the binder cannot reach.
TEST(QmiE2e, DiscoveryFromSysfsFindsNoDeviceOrAnUnreachableOne) {
    WEXAL_REQUIRE_QMI();
    ToolEnvironment env;
    env.AddEnvironment("WEXAL_MODEM_LIBRARY=" + std::string(kQmiLibrary));
    env.AddEnvironment("WEXAL_SYSFS_ROOT=" + env.Path("sys"));
    std::filesystem::create_directories(env.Path("sys/class/usbmisc"));
    const ToolRun none = env.Run({"-im"});
    EXPECT_EQ(none.out, "  Searching for device...\r\n\r\n  Unable to find a device. \r\n\r\n");

    // A qmi_wwan port named after no node of this machine's /dev.
    const std::string interface = "sys/devices/usb1/1-9/1-9:1.8";
    env.WriteFile("sys/devices/usb1/1-9/idVendor", "1199\n");
    env.WriteFile("sys/devices/usb1/1-9/idProduct", "9091\n");
    std::filesystem::create_directories(env.Path("sys/bus/usb/drivers/qmi_wwan"));
    std::filesystem::create_directories(env.Path(interface + "/usbmisc/cdc-wdm-wexal-absent"));
    std::filesystem::create_directory_symlink("../../../../bus/usb/drivers/qmi_wwan", env.Path(interface + "/driver"));
    std::filesystem::create_directory_symlink("../..", env.Path(interface + "/usbmisc/cdc-wdm-wexal-absent/device"));
    std::filesystem::create_directory_symlink("../../devices/usb1/1-9/1-9:1.8/usbmisc/cdc-wdm-wexal-absent",
                                              env.Path("sys/class/usbmisc/cdc-wdm-wexal-absent"));
    const ToolRun unreachable = env.Run({"-im"});
    EXPECT_EQ(unreachable.out, "  Searching for device...\r\n\r\n  Unable to enumerate devices. \r\n\r\n");
    const std::string log = AllLogs(env);
    EXPECT_NE(log.find("QCWWAN2kConnect (/dev/cdc-wdm-wexal-absent, 1199:9091) rCode: 2002"), std::string::npos) << log;
}

TEST(QmiE2e, AModemThatHangsUpMidRunEndsTheRunWithFailureLines) {
    WEXAL_REQUIRE_QMI();
    ToolEnvironment env;
    // Opening (the service list) and the DMS client take two answers, the
    // model the third; then the port hangs up and the emulator is gone.
    EmulatedModem modem(env, "Port.closeAfter = 3\n");
    const ToolRun run = env.Run({"-conf", "-im", "-rs", "1"});
    EXPECT_EQ(run.out, modem.BoundLines() + kComputerText +
                           "==== WWAN device configuration ===\r\n"
                           "  Model ID:\t\tQW7411\r\n"
                           "  USB Connection Type:\tUSB 0.0\r\n"
                           "  Failed to get device configuration.\r\n"
                           "  Failed to get IMEI (error code: 2004).\r\n"
                           "===== Signal strength =====\r\n"
                           "  Failed to get Signal Strength Info (error code: 2004).\r\n" + kEnd);
    EXPECT_EQ(run.exitCode, 0);
}

struct GarbageCase {
    const char* name;
    const char* bytes;    // sent just before every IMEI answer
    bool portSurvives;    // libqmi skips a bad frame, but drops the port on bytes outside any frame
};

TEST(QmiE2e, GarbageFromTheModemNeverCrashesTheLibrary) {
    WEXAL_REQUIRE_QMI();
    const GarbageCase cases[] = {
        {"length past the frame's TLVs", "\\x01\\x0c\\x00\\x80\\x02\\x01\\x02\\x01\\x00\\x21\\x00\\x09\\x00", true},
        {"truncated TLV", "\\x01\\x10\\x00\\x80\\x02\\x01\\x02\\x01\\x00\\x22\\x00\\x04\\x00\\x01\\x05\\x00\\x41", true},
        {"unknown service", "\\x01\\x0c\\x00\\x80\\x42\\x01\\x02\\x01\\x00\\x4f\\x00\\x00\\x00", true},
        {"bytes outside a frame", "\\x7e\\x00\\xff", false},
    };
    for (const GarbageCase& c : cases) {
        ToolEnvironment env;
        EmulatedModem modem(env, std::string("DmsGetIds.garbage = \"") + c.bytes + "\"\n");
        const ToolRun run = env.Run({"-im", "-rs", "1"});
        // A dropped port is reopened once per operation: the IMEI, asked
        // again, meets the garbage again; the signal reading after it is
        // answered on the reopened port.
        const std::string imei = c.portSurvives ? "  IMEI:\t\t\t359072061234567\r\n"
                                                : "  Failed to get IMEI (error code: 2004).\r\n";
        EXPECT_EQ(run.out, modem.BoundLines() + kComputerText + imei +
                               "===== Signal strength =====\r\n"
                               "  LTE Rssi==-62 LteRsrp=-93 LteRsrq=-9 LteSnr=120\r\n" + kEnd)
            << c.name;
        EXPECT_EQ(run.exitCode, 0) << c.name;
        // The reopened port takes up the client IDs it had.
        EXPECT_EQ(modem.CountRequests("CtlAllocateCid"), modem.CountRequests("CtlReleaseCid")) << c.name;
    }
}

}  // namespace
}  // namespace wexal::e2e
