// The tool through the Linux modem library against the emulated modem on an
// MBIM port: native MBIM for a device without the QMI service, QMI over
// MBIM for one that lists it. Reports, PIN changes, a silent and a hung-up
// modem, byte for byte; and a PCIe module found in sysfs by its wwan0mbim0
// port alone.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "emulated_modem.h"
#include "log_lines.h"
#include "sanitized_build.h"

namespace wexal::e2e {
namespace {

using Protocol = EmulatedModem::Protocol;

// The device lists the QMI service: every operation runs over QMI.
const std::string kQmiOverMbim = "MbimDeviceServices.qmi = 1\n";
const std::string kEnd = "\r\n";
const std::string kComputerText =
    "============ Computer ============\r\n  Manufacturer:\t\tNot set\r\n  Model:\t\tNot set\r\n";

struct ReportCase {
    const char* name;
    std::string scenario;
    std::string configuration;  // the DeviceConfiguration element's lines
    std::string samples;        // the SS elements
    size_t capsQueries;         // native MBIM's device capabilities
};

TEST(MbimE2e, DeviceReportAndSignalSamplesInXmlByteForByte) {
    WEXAL_REQUIRE_QMI();
    const ReportCase cases[] = {
        // Native MBIM: no model or manufacturer (a pseudo-terminal has no USB
        // device in sysfs), no carrier, firmware ID, region or GPS field;
        // RSRP, RSRQ and SNR from the extended signal state.
        {"native MBIM", "",
         "\t\t<ModelID></ModelID>\r\n"
         "\t\t<VoiceNumber>+15555550123</VoiceNumber>\r\n"
         "\t\t<HardwareRevision>1.0</HardwareRevision>\r\n"
         "\t\t<Carrier>Unkown</Carrier>\r\n"
         "\t\t<FirmwareId>0</FirmwareId>\r\n"
         "\t\t<GPSCapability>No</GPSCapability>\r\n"
         "\t\t<Region>0</Region>\r\n"
         "\t\t<Technology>LTE</Technology>\r\n",
         "\t\t<SS LTERssi=\"-63\" LteRsrp=\"-93\" LteRsrq=\"-9\" LteSnr=\"120\"/>\r\n", 1},
        // QMI over MBIM: the very bytes of a QMI port.
        {"QMI over MBIM", kQmiOverMbim,
         "\t\t<ModelID>QW7411</ModelID>\r\n"
         "\t\t<Manufacturer>Quillmoor Wireless, Incorporated</Manufacturer>\r\n"
         "\t\t<VoiceNumber>+15555550123</VoiceNumber>\r\n"
         "\t\t<HardwareRevision>1.0</HardwareRevision>\r\n"
         "\t\t<Carrier>AT&amp;T</Carrier>\r\n"
         "\t\t<FirmwareId>1104405</FirmwareId>\r\n"
         "\t\t<GPSCapability>No</GPSCapability>\r\n"
         "\t\t<Region>0</Region>\r\n"
         "\t\t<Technology>LTE</Technology>\r\n",
         "\t\t<SS LTERssi=\"-62\" LteRsrp=\"-93\" LteRsrq=\"-9\" LteSnr=\"120\"/>\r\n", 0},
    };
    for (const ReportCase& c : cases) {
        ToolEnvironment env;
        EmulatedModem modem(env, c.scenario, Protocol::kMbim);
        const ToolRun run = env.Run({"-conf", "-im", "-ic", "-rs", "2", "-xml", "-o:", "device"});
        const std::string document =
            "<?xml version=\"1.0\"?>\r\n<WWANDevice>\r\n"
            "\t<Computer>\r\n\t\t<Manufacturer>Not set</Manufacturer>\r\n\t\t<Model>Not set</Model>\r\n\t</Computer>\r\n"
            "\t<DeviceConfiguration>\r\n" + c.configuration + "\t</DeviceConfiguration>\r\n"
            "\t<IMEI>359072061234567</IMEI>\r\n"
            "\t<ICCID>89014103211118510720</ICCID>\r\n"
            "\t<SingnalStrengths>\r\n" + c.samples + c.samples + "\n\t</SingnalStrengths>\r\n"
            "</WWANDevice>";
        EXPECT_EQ(run.out, modem.BoundLines() + document + "\r\n") << c.name;
        EXPECT_EQ(env.ReadFile("device.xml"), document) << c.name;
        EXPECT_EQ(run.exitCode, 0) << c.name;
        // The port is opened once to read its services, and closed at the end.
        EXPECT_EQ(modem.CountRequests("MbimDeviceServices query"), 1u) << c.name;
        // The capabilities give several of the report's fields and are asked once.
        EXPECT_EQ(modem.CountRequests("MbimDeviceCaps query"), c.capsQueries) << c.name;
        EXPECT_EQ(modem.Requests().back().rfind("MbimClose", 0), 0u) << c.name;
    }
}

TEST(MbimE2e, PinChangeSaysTheAttemptsLeftAndNoPinIsWrittenAnywhere) {
    WEXAL_REQUIRE_QMI();
    struct Case {
        const char* name;
        std::string scenario;
        const char* changeRequest;  // the journal's prefix of a change
        const char* wrongCode;      // the vendor PIN operation's result for a wrong PIN
        const char* blockedCode;    // and for any PIN once the SIM is blocked
    };
    // The vendor's PIN operation answers with the attempts left over both:
    // the tool never needs its fallback.
    const Case cases[] = {
        {"native MBIM", "", "MbimPin set", "3002", "3002"},
        {"QMI over MBIM", kQmiOverMbim, "UimChangePin", "1012", "1035"},
    };
    for (const Case& c : cases) {
        ToolEnvironment env;
        EmulatedModem modem(env, c.scenario + "Sim.pin = \"24681357\"\n", Protocol::kMbim);
        env.AddEnvironment("G_MESSAGES_DEBUG=all");
        const ToolRun changed = env.Run({"-chp", "24681357", "13572468", "13572468"});
        EXPECT_EQ(changed.out, modem.BoundLines() + "PIN Successfuly Changed\r\n" + kComputerText + kEnd) << c.name;
        // A wrong PIN costs one of three attempts and says so; two more
        // leave the SIM blocked, which the next change says too.
        const ToolRun wrong = env.Run({"-chp", "90919293", "11112222", "11112222"});
        EXPECT_EQ(wrong.out, modem.BoundLines() + "Incorrect PIN, 2 attempts remaining\r\n" + kComputerText + kEnd)
            << c.name;
        const ToolRun last = env.Run({"-chp", "90919293", "11112222", "11112222"});
        EXPECT_EQ(last.out, modem.BoundLines() + "Incorrect PIN, 1 attempts remaining\r\n" + kComputerText + kEnd)
            << c.name;
        env.Run({"-chp", "90919293", "11112222", "11112222"});
        const ToolRun blocked = env.Run({"-chp", "13572468", "11112222", "11112222"});
        EXPECT_EQ(blocked.out, modem.BoundLines() + "Out of Attempts\r\n" + kComputerText + kEnd) << c.name;
        EXPECT_EQ(modem.CountRequests(c.changeRequest), 5u) << c.name;
        const std::string log = AllLogs(env);
        EXPECT_NE(log.find("VelUIMChangePin: rCode 0"), std::string::npos) << c.name;
        EXPECT_NE(log.find(std::string("VelUIMChangePin: rCode ") + c.wrongCode), std::string::npos) << c.name << log;
        EXPECT_NE(log.find(std::string("VelUIMChangePin: rCode ") + c.blockedCode), std::string::npos) << c.name;
        EXPECT_EQ(log.find(" UIMChangePin: rCode"), std::string::npos) << c.name << log;
        for (const char* pin : {"24681357", "13572468", "90919293", "11112222"}) {
            EXPECT_EQ(log.find(pin), std::string::npos) << c.name << pin;
            for (const std::string& line : modem.Requests()) EXPECT_EQ(line.find(pin), std::string::npos) << line;
            for (const ToolRun* run : {&changed, &wrong, &blocked}) {
                EXPECT_EQ(run->err.find(pin), std::string::npos) << c.name << pin;
                EXPECT_EQ(run->out.find(pin), std::string::npos) << c.name << pin;
            }
        }
    }
}

TEST(MbimE2e, AModemThatFallsSilentEndsTheRunWithFailureLines) {
    WEXAL_REQUIRE_QMI();
    struct Case {
        const char* name;
        std::string scenario;
        const char* sample;
    };
    const Case cases[] = {
        {"native MBIM", "MbimSignalState.silent = 0, 1\nMbimDeviceCaps.silent = 1\n",
         "  LTE Rssi==-63 LteRsrp=-93 LteRsrq=-9 LteSnr=120\r\n"},
        {"QMI over MBIM", kQmiOverMbim + "NasGetSignalInfo.silent = 0, 1\nDmsGetIds.silent = 1\n",
         "  LTE Rssi==-62 LteRsrp=-93 LteRsrq=-9 LteSnr=120\r\n"},
    };
    for (const Case& c : cases) {
        ToolEnvironment env;
        EmulatedModem modem(env, c.scenario, Protocol::kMbim);
        const ToolRun run = env.Run({"-im", "-rs", "3"});
        EXPECT_EQ(run.out, modem.BoundLines() + kComputerText +
                               "  Failed to get IMEI (error code: 2003).\r\n"
                               "===== Signal strength =====\r\n" + c.sample +
                               "  Failed to get Signal Strength Info (error code: 2003).\r\n"
                               "  Failed to get Signal Strength Info (error code: 2003).\r\n"
                               "\r\n")
            << c.name;
        EXPECT_EQ(run.exitCode, 0) << c.name;
    }
}

TEST(MbimE2e, AModemThatNeverOpensFailsTheBindingOnTime) {
    WEXAL_REQUIRE_QMI();
    ToolEnvironment env;
    EmulatedModem modem(env, "MbimOpen.silent = 1\n", Protocol::kMbim);
    const ToolRun run = env.Run({"-im"});
    EXPECT_EQ(run.out, "  Searching for device...\r\n\r\n  Unable to enumerate devices. \r\n\r\n");
    // The connection and each of the binder's three attempts open anew, each
    // within the timeout (libmbim repeats its open request meanwhile).
    EXPECT_GE(modem.CountRequests("MbimOpen"), 4u);
    EXPECT_EQ(modem.CountRequests("MbimDeviceCaps"), 0u);
    EXPECT_NE(AllLogs(env).find("CBinder::Connect() rCode= 2003 mask= 0x00000000 idx= 3"), std::string::npos);
}

TEST(MbimE2e, AModemThatHangsUpMidRunEndsTheRunWithFailureLines) {
    WEXAL_REQUIRE_QMI();
    struct Case {
        const char* name;
        std::string scenario;
        std::string configuration;
        const char* code;
        bool leakFree;  // libmbim keeps the timeout source of the command the hang-up caught
    };
    const Case cases[] = {
        // Open, the services, the voice number; then the port hangs up.
        {"native MBIM", "Port.closeAfter = 3\n",
         "  Model ID:\t\t\r\n"
         "  Voice Number:\t\t+15555550123\r\n"
         "  USB Connection Type:\tUSB 0.0\r\n",
         "2004", true},
        // The services on a first opening; libqmi's opening, its
        // subscription, the service list, the DMS client and the model.
        // The failed port's one reopen finds it gone: 2004, as over a QMI
        // port.
        {"QMI over MBIM", kQmiOverMbim + "Port.closeAfter = 8\n",
         "  Model ID:\t\tQW7411\r\n"
         "  USB Connection Type:\tUSB 0.0\r\n",
         "2004", false},
    };
    for (const Case& c : cases) {
        // LeakSanitizer would report libmbim's own leak as the tool's.
        if (kSanitizedBuild && !c.leakFree) continue;
        ToolEnvironment env;
        EmulatedModem modem(env, c.scenario, Protocol::kMbim);
        const ToolRun run = env.Run({"-conf", "-im", "-rs", "1"});
        EXPECT_EQ(run.out, modem.BoundLines() + kComputerText + "==== WWAN device configuration ===\r\n" +
                               c.configuration +
                               "  Failed to get device configuration.\r\n"
                               "  Failed to get IMEI (error code: " + c.code + ").\r\n"
                               "===== Signal strength =====\r\n"
                               "  Failed to get Signal Strength Info (error code: " + c.code + ").\r\n" + kEnd)
            << c.name;
        EXPECT_EQ(run.exitCode, 0) << c.name;
    }
}

TEST(MbimE2e, AQmiPortNamedBesideAnMbimPortWins) {
    WEXAL_REQUIRE_QMI();
    ToolEnvironment env;
    EmulatedModem modem(env, "");  // a QMI port
    env.AddEnvironment("WEXAL_MBIM_DEVICE=" + env.Path("no-such-port"));
    const ToolRun run = env.Run({"-im"});
    EXPECT_EQ(run.out, modem.BoundLines() + kComputerText + "  IMEI:\t\t\t359072061234567\r\n" + kEnd);
}

// The QMI half is a second object beside the library, loaded only for a
// port driven over QMI: the library alone in a folder still reads a native
// MBIM modem, and for a QMI port says which file it misses.
TEST(MbimE2e, TheLibraryWithoutItsQmiHalfStillDrivesNativeMbim) {
    WEXAL_REQUIRE_QMI();
    const auto alone = [](ToolEnvironment& env) {
        std::filesystem::create_directory(env.Path("alone"));
        std::filesystem::copy_file(kQmiLibrary, env.Path("alone/libwexal-qmi.so"));
        env.AddEnvironment("WEXAL_MODEM_LIBRARY=" + env.Path("alone/libwexal-qmi.so"));
    };
    {
        ToolEnvironment env;
        EmulatedModem modem(env, "", Protocol::kMbim);
        alone(env);
        const ToolRun run = env.Run({"-im"});
        EXPECT_EQ(run.out, modem.BoundLines() + kComputerText + "  IMEI:\t\t\t359072061234567\r\n" + kEnd);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.exitCode, 0);
    }
    ToolEnvironment env;
    EmulatedModem modem(env, "");  // a QMI port
    alone(env);
    const ToolRun run = env.Run({"-im"});
    EXPECT_EQ(run.out, "  Searching for device...\r\n\r\n  Unable to enumerate devices. \r\n\r\n");
    const std::string missing = "wexal-qmi: cannot drive a port over QMI without " + env.Path("alone/libwexal-qmi-protocol.so");
    EXPECT_NE(run.err.find(missing), std::string::npos) << run.err;
    EXPECT_NE(AllLogs(env).find(missing), std::string::npos);
    // Said once, however often the tool tries to connect.
    EXPECT_EQ(run.err.find(missing), run.err.rfind(missing)) << run.err;
    EXPECT_TRUE(modem.Requests().empty());
}

// A PCIe module whose only control port is wwan0mbim0: sysfs (a recorded-
// style tree) shows the port below its PCI function, and /dev/wwan0mbim0 is
// the emulator's pseudo-terminal, bound there in a mount namespace of the
// run alone.
TEST(MbimE2e, APcieModuleWithOnlyAnMbimPortIsFoundAndRead) {
    WEXAL_REQUIRE_QMI();
    if (geteuid() != 0 || std::system("unshare --mount --propagation private true >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "a private mount namespace needs root and unshare(1)";
    }
    ToolEnvironment env;
    EmulatedModem modem(env, "", Protocol::kMbim);
    env.AddEnvironment("WEXAL_MBIM_DEVICE=");
    env.AddEnvironment("WEXAL_SYSFS_ROOT=" + env.Path("sys"));
    const std::string pci = "sys/devices/pci0000:00/0000:00:1c.0/0000:03:00.0";
    env.WriteFile(pci + "/vendor", "0x17cb\n");
    env.WriteFile(pci + "/device", "0x0308\n");
    env.WriteFile(pci + "/class", "0x0d4000\n");
    for (const char* port : {"wwan0mbim0", "wwan0at0"}) {
        std::filesystem::create_directories(env.Path(pci + "/mhi0/wwan/wwan0/" + port));
        std::filesystem::create_directories(env.Path("sys/class/wwan"));
        std::filesystem::create_directory_symlink("../../devices/pci0000:00/0000:00:1c.0/0000:03:00.0/mhi0/wwan/wwan0/" +
                                                      std::string(port),
                                                  env.Path(std::string("sys/class/wwan/") + port));
    }
    // /dev of the run: the few nodes a run opens, and the port.
    env.WriteFile("in-namespace.sh",
                  "#!/bin/sh\n"
                  "set -e\n"
                  "dev=\"" + env.Path("dev") + "\"\n"
                  "mkdir -p \"$dev/shm\"\n"
                  "for node in null zero urandom; do touch \"$dev/$node\"; mount --bind /dev/$node \"$dev/$node\"; done\n"
                  "mount --bind /dev/shm \"$dev/shm\"\n"
                  "touch \"$dev/wwan0mbim0\"\n"
                  "mount --bind \"" + modem.Port() + "\" \"$dev/wwan0mbim0\"\n"
                  "mount --rbind \"$dev\" /dev\n"
                  "exec \"" + std::string(WEXAL_BINARY_PATH) + "\" \"$@\"\n");
    env.WriteFile("wexal-in-namespace",
                  "#!/bin/sh\nexec unshare --mount --propagation private sh \"" + env.Path("in-namespace.sh") +
                      "\" \"$@\"\n");
    chmod(env.Path("wexal-in-namespace").c_str(), 0755);
    env.UseExecutables(env.Path("wexal-in-namespace"), "");

    const ToolRun run = env.Run({"-conf", "-im"});
    EXPECT_EQ(run.out, "  Searching for device...\r\n\r\n  Device interface ID: wwan0mbim0 \r\n\r\n" + kComputerText +
                           "==== WWAN device configuration ===\r\n"
                           "  Model ID:\t\tDEV_0308\r\n"
                           "  Manufacturer:\t\tVEN_17CB\r\n"
                           "  Voice Number:\t\t+15555550123\r\n"
                           "  Hardware Revision:\t1.0\r\n"
                           "  Connection Type:\tPCIe\r\n"
                           "  Firmware Version:\tEMUF50_01.07.02.00\r\n"
                           "  Boot Version:\t\t\r\n"
                           "  PRI Version:\t\t\r\n"
                           "  Carrier ID:\t\tUnkown\r\n"
                           "  Firmware ID:\t\t0\r\n"
                           "  GPS Capability:\tNo\r\n"
                           "  Region:\t\t0\r\n"
                           "  Technology:\t\tLTE\r\n"
                           "==================================\r\n"
                           "  IMEI:\t\t\t359072061234567\r\n" + kEnd)
        << run.err;
    const std::string log = AllLogs(env);
    EXPECT_NE(log.find("QCWWAN2kConnect (/dev/wwan0mbim0, 17cb:0308) rCode: 0"), std::string::npos) << log;
}

}  // namespace
}  // namespace wexal::e2e
