// The emulator checked against libqmi's own client: qmicli opens the
// emulator's pseudo-terminal in QMI mode, and what it prints must be the
// scenario's values. Skipped when qmicli is not installed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "emulator_process.h"

namespace wexal::qmiemu {
namespace {

namespace fs = std::filesystem;
using testing::Emulator;

// Each test asks this before starting an emulator, so a machine without qmicli skips the test
// instead of failing it.
bool HaveQmicli() { return std::system("command -v qmicli >/dev/null 2>&1") == 0; }

struct QmicliRun {
    // Stays -1 when the pipe cannot be opened, which no check for success accepts.
    int status = -1;  // exit status; 124 when `timeout` had to stop it
    std::string output;
};

// qmicli's requests time out after 10 s or more; `timeout` bounds each run so
// a silent modem costs seconds, and a hang fails the test instead of stalling it.
QmicliRun Qmicli(const Emulator& emulator, const std::string& action, int seconds = 20,
                 const std::string& openFlags = "--device-open-qmi") {
    // The action is in single quotes and reaches qmicli as one word, while the open flags are left
    // unquoted so that one string can hold several of them.
    const std::string command = "timeout -s INT " + std::to_string(seconds) + " qmicli " + openFlags + " -d '" +
                                emulator.Port() + "' '" + action + "' 2>&1";
    QmicliRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, count);
    // Waits for the command to end, which is why all its output is read first: a full pipe would
    // block qmicli.
    const int status = pclose(pipe);
    // A death by signal N becomes 128 + N, above the 124 of `timeout`. The test with the noisy
    // line relies on this to tell a crash from an ordinary error exit.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// Some values are in the protocol's units and not in what qmicli prints. An LTE SNR of 85 is
// tenths and shows as 8.5 dB; an ECIO of 7 counts negative half steps and shows as -3.5.
const char* const kValues =
    "DmsGetIds.esn = \"12345678\"\n"
    "DmsGetIds.imei = \"490154203237518\"\n"
    "DmsGetIds.meid = \"A1000012345678\"\n"
    "DmsGetManufacturer.manufacturer = \"Contoso Wireless\"\n"
    "DmsGetModel.model = \"CW-200\"\n"
    "DmsGetRevision.revision = \"CW200_01.02.03 r77\"\n"
    "DmsGetMsisdn.msisdn = \"+4915112345678\"\n"
    "DmsGetHardwareRevision.revision = \"B2\"\n"
    "DmsGetSoftwareVersion.version = \"CW200_01.02\"\n"
    "DmsVendorGetCurrentFirmware.model = \"CW-200\"\n"
    "DmsVendorGetCurrentFirmware.bootVersion = \"CWB_7\"\n"
    "DmsVendorGetCurrentFirmware.amssVersion = \"CWA_8\"\n"
    "DmsVendorGetCurrentFirmware.carrierId = \"12\"\n"
    "DmsVendorGetCurrentFirmware.configVersion = \"003.001_000\"\n"
    "Modem.composition = 9\n"
    "Sim.iccid = \"8944500102198304826\"\n"
    "NasGetSignalInfo.lteRssi = -70\n"
    "NasGetSignalInfo.lteRsrq = -12\n"
    "NasGetSignalInfo.lteRsrp = -101\n"
    "NasGetSignalInfo.lteSnr = 85\n"
    "NasGetSignalInfo.cdmaRssi = -81\n"
    "NasGetSignalInfo.cdmaEcio = 7\n"
    "NasGetSignalInfo.hdrRssi = -83\n"
    "NasGetSignalInfo.hdrEcio = 11\n"
    "NasGetSignalInfo.hdrSinr = 6\n"
    "NasGetSignalInfo.hdrIo = -95\n"
    "NasGetSignalInfo.gsmRssi = -88\n"
    "NasGetSignalInfo.wcdmaRssi = -77\n"
    "NasGetSignalInfo.wcdmaEcio = 9\n";

// All actions run against one emulator, each as a new qmicli process with its own client. Lines
// that no scenario value explains, such as the online mode, are defaults.
TEST(QmicliAgainstEmulator, ReadsTheScenariosValues) {
    if (!HaveQmicli()) GTEST_SKIP() << "qmicli is not installed";
    Emulator emulator(kValues);
    // Every line must occur somewhere in the output; their order is not checked.
    struct Case {
        const char* action;
        std::vector<const char*> lines;
    };
    // The ICCID is expected in two forms. DMS gives it as text, while the card file holds two
    // digits per byte with the halves swapped: 89 becomes 98 and 50 becomes 05. The 19 digits
    // leave one half over, which is filled with F, so the last byte is F6.
    const Case cases[] = {
        {"--dms-get-ids", {"ESN: '12345678'", "IMEI: '490154203237518'", "MEID: 'A1000012345678'"}},
        {"--dms-get-manufacturer", {"Manufacturer: 'Contoso Wireless'"}},
        {"--dms-get-capabilities", {"Networks: 'gsm, umts, lte'"}},
        {"--dms-get-model", {"Model: 'CW-200'"}},
        {"--dms-get-revision", {"Revision: 'CW200_01.02.03 r77'"}},
        {"--dms-get-msisdn", {"MSISDN: '+4915112345678'"}},
        {"--dms-get-hardware-revision", {"Revision: 'B2'"}},
        {"--dms-get-software-version", {"Software version: CW200_01.02"}},
        {"--dms-get-operating-mode", {"Mode: 'online'"}},
        {"--dms-uim-get-iccid", {"ICCID: '8944500102198304826'"}},
        {"--uim-read-transparent=0x3F00,0x2FE2", {"SW1: '0x90'", "98:44:05:10:20:91:38:40:28:F6"}},
        {"--dms-swi-get-current-firmware",
         {"Model: CW-200", "Boot version: CWB_7", "AMSS version: CWA_8", "Carrier ID: 12",
          "Config version: 003.001_000"}},
        {"--dms-swi-get-usb-composition", {"[*] USB composition 9: MBIM", "USB composition 6: DM, NMEA, AT, QMI"}},
        {"--nas-get-signal-info",
         {"CDMA:\n\tRSSI: '-81 dBm'\n\tECIO: '-3.5 dBm'",
          "HDR:\n\tRSSI: '-83 dBm'\n\tECIO: '-5.5 dBm'\n\tIO: '-95 dBm'\n\tSINR (6): '3.0 dB'",
          "GSM:\n\tRSSI: '-88 dBm'", "WCDMA:\n\tRSSI: '-77 dBm'\n\tECIO: '-4.5 dBm'",
          "LTE:\n\tRSSI: '-70 dBm'\n\tRSRQ: '-12 dB'\n\tRSRP: '-101 dBm'\n\tSNR: '8.5 dB'"}},
        {"--uim-get-card-status", {"Card state: 'present'", "PIN1 state: 'enabled-verified'", "PIN1 retries: '3'"}},
    };
    for (const Case& c : cases) {
        const QmicliRun run = Qmicli(emulator, c.action);
        EXPECT_EQ(run.status, 0) << c.action << "\n" << run.output;
        for (const char* line : c.lines) {
            // Prints the action, the missing line and the whole output, since one loop covers
            // every case.
            EXPECT_NE(run.output.find(line), std::string::npos) << c.action << ": " << line << "\n" << run.output;
        }
    }
    // Opening with a version check and a sync, as libqmi does when asked to.
    const QmicliRun checked =
        Qmicli(emulator, "--dms-get-model", 20, "--device-open-qmi --device-open-version-info --device-open-sync");
    EXPECT_NE(checked.output.find("Model: 'CW-200'"), std::string::npos) << checked.output;
    // Every request was answered and each client given back.
    const std::string journal = emulator.Journal();
    EXPECT_EQ(journal.find("-> silent"), std::string::npos) << journal;
    // After many runs the client number is still 1, which works only if earlier clients were
    // released.
    EXPECT_NE(journal.find("NasGetSignalInfo client=1 tx=1 -> 0\n"), std::string::npos) << journal;
    // One search text spans both journal lines, so the sync has to follow the version request
    // directly.
    EXPECT_NE(journal.find("CtlGetVersionInfo client=0 tx=1 -> 0\nCtlSync client=0 tx=2 -> 0\n"), std::string::npos)
        << journal;
}

// Each step is a separate qmicli process, so a setting read back by the next one must have been
// kept by the modem and not by a client. The steps depend on each other: every PIN change needs
// the PIN left by the one before.
TEST(QmicliAgainstEmulator, SettingsStayForLaterClients) {
    if (!HaveQmicli()) GTEST_SKIP() << "qmicli is not installed";
    Emulator emulator("Sim.pin = \"1234\"\n");
    EXPECT_EQ(Qmicli(emulator, "--dms-set-operating-mode=factory-test").status, 0);
    EXPECT_NE(Qmicli(emulator, "--dms-get-operating-mode").output.find("Mode: 'factory-test'"), std::string::npos);
    EXPECT_EQ(Qmicli(emulator, "--dms-swi-set-usb-composition=8").status, 0);
    EXPECT_NE(Qmicli(emulator, "--dms-swi-get-usb-composition").output.find("[*] USB composition 8"),
              std::string::npos);

    const QmicliRun wrongPin = Qmicli(emulator, "--uim-change-pin=PIN1,4321,5678");
    EXPECT_NE(wrongPin.output.find("QMI protocol error (12): 'IncorrectPin'"), std::string::npos) << wrongPin.output;
    // One of three attempts is used up by the wrong PIN.
    EXPECT_NE(wrongPin.output.find("Verify: 2"), std::string::npos) << wrongPin.output;
    EXPECT_NE(Qmicli(emulator, "--uim-change-pin=PIN1,1234,5678").output.find("PIN changed successfully"),
              std::string::npos);
    // The old PIN here is the one just set through UIM, so this passes only if both services act
    // on the same SIM.
    EXPECT_NE(Qmicli(emulator, "--dms-uim-change-pin=PIN,5678,2468").output.find("PIN changed successfully"),
              std::string::npos);

    const std::string journal = emulator.Journal();
    // The journal has the number of the mode: factory-test is 2.
    EXPECT_NE(journal.find("DmsSetOperatingMode client=1 tx=1 mode=2 -> 0"), std::string::npos) << journal;
    // The 12 at the end is the same error that qmicli printed as IncorrectPin.
    EXPECT_NE(journal.find("UimChangePin client=1 tx=1 session=6 pin=1 old=\"****\" new=\"****\" -> 12"),
              std::string::npos) << journal;
    // Covers each PIN used above, right or wrong, old or new, through either service.
    for (const char* pin : {"1234", "4321", "5678", "2468"}) EXPECT_EQ(journal.find(pin), std::string::npos) << pin;
}

// Uses the same scenario values as the direct test, so the proxy has to pass them on unchanged.
TEST(QmicliAgainstEmulator, ServesClientsThroughTheProxy) {
    if (!HaveQmicli()) GTEST_SKIP() << "qmicli is not installed";
    // The proxy is a separate program that may be missing even where qmicli is installed, and only
    // this path is tried.
    if (!fs::exists("/usr/libexec/qmi-proxy")) GTEST_SKIP() << "qmi-proxy is not installed";
    Emulator emulator(kValues);
    // These flags replace the default ones, so the QMI mode has to be named again next to -p.
    const QmicliRun ids = Qmicli(emulator, "--dms-get-ids", 20, "-p --device-open-qmi");
    EXPECT_NE(ids.output.find("IMEI: '490154203237518'"), std::string::npos) << ids.output;
    // A second client goes through the proxy to another service of the same modem.
    const QmicliRun signal = Qmicli(emulator, "--nas-get-signal-info", 20, "-p --device-open-qmi");
    EXPECT_NE(signal.output.find("RSRP: '-101 dBm'"), std::string::npos) << signal.output;
}

// The first three cases get scripted results. The other three have no scenario line: the missing
// file, the bad composition and the unsupported service are refused by the emulator on its own.
TEST(QmicliAgainstEmulator, ScriptedErrorsReachTheClient) {
    if (!HaveQmicli()) GTEST_SKIP() << "qmicli is not installed";
    // The index in result[3] picks the service being asked for, so only the NAS client allocation
    // fails. DMS clients are still granted, which the other DMS cases need to get as far as their
    // own errors.
    Emulator emulator(
        "DmsVendorGetCurrentFirmware.result = 71\n"
        "DmsGetIds.result = 74\n"
        "CtlAllocateCid.result[3] = 5\n");
    struct Case {
        const char* action;
        const char* error;
    };
    const Case cases[] = {
        {"--dms-swi-get-current-firmware", "QMI protocol error (71): 'InvalidQmiCommand'"},
        {"--dms-get-ids", "QMI protocol error (74): 'InformationUnavailable'"},
        {"--nas-get-signal-info", "QMI protocol error (5): 'ClientIdsExhausted'"},
        {"--uim-read-transparent=0x3F00,0x6F07", "QMI protocol error (80): 'SimFileNotFound'"},
        {"--dms-swi-set-usb-composition=3", "QMI protocol error (48): 'InvalidArgument'"},
        {"--wds-get-packet-service-status", "QMI protocol error (31): 'InvalidServiceType'"},
    };
    for (const Case& c : cases) {
        const QmicliRun run = Qmicli(emulator, c.action);
        // Looks only for the error text; the exit status is not part of this check.
        EXPECT_NE(run.output.find(c.error), std::string::npos) << c.action << "\n" << run.output;
    }
}

TEST(QmicliAgainstEmulator, SilentModemEndsTheRequestWithoutAnswer) {
    if (!HaveQmicli()) GTEST_SKIP() << "qmicli is not installed";
    Emulator emulator("DmsGetIds.silent = 1\n");
    // With 3 s, `timeout` stops qmicli before its own longer wait ends, which keeps the test
    // short.
    const QmicliRun run = Qmicli(emulator, "--dms-get-ids", 3);
    EXPECT_EQ(run.output.find("IMEI"), std::string::npos) << run.output;
    EXPECT_NE(run.status, 0) << run.output;
    // Shows that the request did arrive and was left unanswered on purpose.
    EXPECT_NE(emulator.Journal().find("DmsGetIds client=1 tx=1 -> silent"), std::string::npos);
    // The modem itself is still there for the next client.
    EXPECT_EQ(Qmicli(emulator, "--dms-get-model").status, 0);
}

TEST(QmicliAgainstEmulator, PortThatHangsUpFailsTheClientAtOnce) {
    if (!HaveQmicli()) GTEST_SKIP() << "qmicli is not installed";
    // Only the client allocation is answered; then the modem drops off.
    Emulator emulator("Port.closeAfter = 1\n");
    const QmicliRun run = Qmicli(emulator, "--dms-get-ids");
    EXPECT_NE(run.status, 0) << run.output;
    // A status of 124 would mean that qmicli sat there until `timeout` stopped it, which also
    // counts as a failed run but not as a noticed hang-up.
    EXPECT_NE(run.status, 124) << "qmicli noticed the hang-up instead of waiting for its timeout\n" << run.output;
    EXPECT_EQ(run.output.find("IMEI"), std::string::npos) << run.output;
    // The emulator must end without being told to once its port is closed.
    EXPECT_TRUE(emulator.ExitsByItself());
    const std::string journal = emulator.Journal();
    // The closing line has to follow the allocation directly, so no DmsGetIds entry can stand
    // between them.
    EXPECT_NE(journal.find("CtlAllocateCid client=0 tx=1 service=2 -> 0\nport closed\n"), std::string::npos)
        << journal;
}

TEST(QmicliAgainstEmulator, NoiseOnTheLineNeverCrashesTheClient) {
    if (!HaveQmicli()) GTEST_SKIP() << "qmicli is not installed";
    std::ifstream in(std::string(WEXAL_QMI_SCENARIOS_DIR) + "/noisy_line.scenario");
    std::stringstream scenario;
    // Reads the whole scenario file into memory, because Emulator takes the text and not a path.
    scenario << in.rdbuf();
    Emulator emulator(scenario.str());
    for (const char* action : {"--dms-get-ids", "--dms-get-manufacturer", "--dms-get-model", "--nas-get-signal-info"}) {
        // A short limit is enough here, and a run that hangs shows up as 124.
        const QmicliRun run = Qmicli(emulator, action, 5);
        // Statuses below 124 include ordinary errors, which noise may well cause. Only a timeout
        // at 124 or a signal at 128 and above fails: an abort, signal 6, would give 134.
        EXPECT_LT(run.status, 124) << action << ": stopped by a signal or a timeout\n" << run.output;
    }
    // Broken frames before a good answer: libqmi skips them and reads the answer.
    EXPECT_NE(Qmicli(emulator, "--dms-get-model").output.find("Model: 'QW7411'"), std::string::npos);
}

}  // namespace
}  // namespace wexal::qmiemu
