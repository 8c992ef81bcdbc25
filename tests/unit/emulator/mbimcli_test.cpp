// The emulator's MBIM side checked against libmbim's and libqmi's own
// clients: mbimcli opens the pseudo-terminal and completes the MBIM open
// handshake, and qmicli carries QMI over MBIM when the device lists the QMI
// service. Skipped when the tools are not installed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "emulator_process.h"

namespace wexal::qmiemu {
namespace {

using testing::Emulator;

// The shell's `command -v` exits with 0 only when it finds the tool. Tests ask this before they
// start an emulator, so a missing tool leads to a skip and not to a failure.
bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

struct ToolRun {
    // Stays -1 when the pipe cannot be opened, so a check for status 0 fails in that case as well.
    int status = -1;  // exit status; 124 when `timeout` had to stop it
    std::string output;
};

// The tool and the arguments go into the shell command unquoted, so either may hold several words,
// such as "qmicli --device-open-mbim". Error output is merged into the same text because the tests
// search it for failure messages.
ToolRun RunTool(const std::string& tool, const Emulator& emulator, const std::string& arguments, int seconds = 20) {
    const std::string command = "timeout -s INT " + std::to_string(seconds) + " " + tool + " -d '" + emulator.Port() +
                                "' " + arguments + " 2>&1";
    ToolRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, count);
    // The loop above reads to the end of the output first; otherwise the tool could block on a
    // full pipe while pclose waits for it to exit.
    const int status = pclose(pipe);
    // A death by signal is mapped as shells do it: signal 11 becomes 128 + 11 = 139, so it cannot
    // be mistaken for success.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// Plain, case-sensitive search, so expected texts must copy the tool's quotes and spacing exactly.
bool Holds(const std::string& output, const std::string& text) { return output.find(text) != std::string::npos; }

// One emulator serves all the cases, but each runs a new mbimcli process, so the device is opened
// again for every query. Expected values without a scenario line are the emulator's defaults.
TEST(MbimcliAgainstEmulator, ReadsTheBasicConnectValues) {
    if (!Have("mbimcli")) GTEST_SKIP() << "mbimcli is not installed";
    // The signal values are the coded ones of the protocol. RSSI 20 is printed as it is, while
    // RSRP 40 comes out as -140 + 40 = -100 dBm.
    Emulator emulator("MbimDeviceCaps.deviceId = \"490154203237518\"\n"
                      "MbimDeviceCaps.firmwareInfo = \"CW200_01.02.03\"\n"
                      "Sim.iccid = \"8944500102198304826\"\n"
                      "MbimSignalState.rssi = 20\n"
                      "MbimAtdsSignal.rsrp = 40\n",
                      "mbim");
    struct Case {
        const char* action;
        const char* expected;
    };
    const Case cases[] = {
        {"--query-device-caps", "Device ID: '490154203237518'"},
        {"--query-device-caps", "Firmware info: 'CW200_01.02.03'"},
        {"--query-subscriber-ready-status", "SIM ICCID: '8944500102198304826'"},
        {"--query-subscriber-ready-status", "Telephone numbers: (1) '+15555550123'"},
        {"--query-signal-state", "RSSI [0-31,99]: '20'"},
        {"--query-registration-state", "Available data classes: 'lte'"},
        {"--query-packet-service-state", "Packet service state: 'attached'"},
        {"--query-radio-state", "Software radio state: 'on'"},
        {"--atds-query-signal", "RSRP: -100 dBm"},
        {"--query-device-services", "Service: 'atds'"},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunTool("mbimcli", emulator, c.action);
        EXPECT_EQ(run.status, 0) << c.action << "\n" << run.output;
        EXPECT_TRUE(Holds(run.output, c.expected)) << c.action << "\n" << run.output;
    }
    // The text stops before the transfer size because mbimcli picks that number.
    EXPECT_TRUE(Holds(emulator.Journal(), "MbimOpen tx=1 maxControlTransfer=")) << emulator.Journal();
}

// The order matters: the wrong PIN uses up an attempt first, so the 3 reported after the right one
// shows that success restores the counter.
TEST(MbimcliAgainstEmulator, ChangesThePinAndReportsAWrongOne) {
    if (!Have("mbimcli")) GTEST_SKIP() << "mbimcli is not installed";
    Emulator emulator("Sim.pin = \"1234\"\n", "mbim");
    const ToolRun wrong = RunTool("mbimcli", emulator, "--change-pin=0000,5678");
    EXPECT_NE(wrong.status, 0) << wrong.output;
    EXPECT_TRUE(Holds(wrong.output, "Failure")) << wrong.output;
    const ToolRun right = RunTool("mbimcli", emulator, "--change-pin=1234,5678");
    EXPECT_EQ(right.status, 0) << right.output;
    EXPECT_TRUE(Holds(right.output, "Remaining attempts: '3'")) << right.output;
    const std::string journal = emulator.Journal();
    // The command is transaction 2 because the open handshake of the same mbimcli run took
    // transaction 1.
    EXPECT_TRUE(Holds(journal, "MbimPin set tx=2 type=2 operation=3 pin=\"****\" new=\"****\" -> 2")) << journal;
    // The old, the new and the mistyped PIN must all be absent, so masking has to cover failed
    // attempts too.
    EXPECT_FALSE(Holds(journal, "1234") || Holds(journal, "5678") || Holds(journal, "0000")) << journal;
}

TEST(MbimcliAgainstEmulator, QmicliCarriesQmiOverMbimWhenTheServiceIsListed) {
    if (!Have("qmicli")) GTEST_SKIP() << "qmicli is not installed";
    Emulator withQmi("MbimDeviceServices.qmi = 1\nDmsGetIds.imei = \"490154203237518\"\n", "mbim");
    // The open flag travels in the tool name, which places it ahead of the device option.
    const ToolRun ids = RunTool("qmicli --device-open-mbim", withQmi, "--dms-get-ids");
    EXPECT_EQ(ids.status, 0) << ids.output;
    EXPECT_TRUE(Holds(ids.output, "IMEI: '490154203237518'")) << ids.output;
    EXPECT_TRUE(Holds(withQmi.Journal(), "DmsGetIds client=1")) << withQmi.Journal();

    Emulator native("", "mbim");
    const ToolRun refused = RunTool("qmicli --device-open-mbim", native, "--dms-get-ids");
    EXPECT_NE(refused.status, 0) << refused.output;
    // Without the service in the scenario, the same qmicli command reaches the modem as an unknown
    // MBIM service.
    EXPECT_TRUE(Holds(native.Journal(), "MbimUnknown set")) << native.Journal();
}

TEST(MbimcliAgainstEmulator, ScriptedStatusAndSilenceReachTheClient) {
    if (!Have("mbimcli")) GTEST_SKIP() << "mbimcli is not installed";
    Emulator emulator("MbimDeviceCaps.result = 14\nMbimSignalState.silent = 1\n", "mbim");
    const ToolRun failed = RunTool("mbimcli", emulator, "--query-device-caps");
    EXPECT_NE(failed.status, 0);
    // This is mbimcli's name for the scripted status 14.
    EXPECT_TRUE(Holds(failed.output, "NotInitialized")) << failed.output;
    // mbimcli waits 10 s for an answer; the silent modem gives none.
    const ToolRun silent = RunTool("mbimcli", emulator, "--query-signal-state", 30);
    // The limit of 30 s lies well above mbimcli's own wait, so the client itself gives up and
    // reports the failure.
    EXPECT_NE(silent.status, 0);
    EXPECT_FALSE(Holds(silent.output, "RSSI")) << silent.output;
    // The journal shows that the query arrived and was held back, so the failure was not a lost
    // request.
    EXPECT_TRUE(Holds(emulator.Journal(), "MbimSignalState query tx=2 -> silent")) << emulator.Journal();
}

}  // namespace
}  // namespace wexal::qmiemu
