// WEXAL.exe under wine against both builds of the simulator's GobiApi.dll:
// the one whose functions leave their arguments to the caller (__cdecl) and
// the one whose functions pop them (__stdcall, with the three by-name
// operations under decorated names only). Every operation must give the same
// console, report and journal bytes with either.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_harness.h"

namespace wexal::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kCdeclDll = std::string(WEXAL_WINDOWS_BUILD) + "/modemlib/simulated/GobiApi.dll";
const std::string kStdcallDll = std::string(WEXAL_WINDOWS_BUILD) + "/modemlib/simulated/stdcall/GobiApi.dll";
// The __stdcall build once more, its three by-name operations under mingw's
// decoration (Name@N, no leading underscore).
const std::string kMingwStdcallDll = std::string(WEXAL_WINDOWS_BUILD) + "/modemlib/simulated/stdcall-mingw/GobiApi.dll";


std::string LastLog() {
    const fs::path logs = ToolEnvironment::WindowsCommonAppData() + "/Velmaro/Logs";
    std::string text;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(logs, ignored)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        text += bytes.str();
    }
    return text;
}

struct Outcome {
    ToolRun run;
    std::string report;
    std::string journal;
    std::string log;
};

// `args` may hold "@DIR@", which stands for the run's private folder (as a
// Windows path); the console text gets it back, so both runs compare.
Outcome RunAgainst(const std::string& dll, const std::string& scenario, const std::vector<std::string>& args) {
    ToolEnvironment env;
    if (!scenario.empty()) env.SetScenario(scenario);
    env.AddEnvironment("WEXAL_MODEM_LIBRARY=" + ToolEnvironment::WinePath(dll));
    fs::create_directories(env.Path("dumps"));
    const std::string dir = ToolEnvironment::WinePath(env.dir());
    std::vector<std::string> actual;
    for (std::string arg : args) {
        if (const size_t at = arg.find("@DIR@"); at != std::string::npos) arg.replace(at, 5, dir);
        actual.push_back(arg);
    }
    Outcome outcome;
    outcome.run = env.RunWindows(actual);
    for (size_t at; (at = outcome.run.out.find(dir)) != std::string::npos;) outcome.run.out.replace(at, dir.size(), "@DIR@");
    for (const char* report : {"report.txt", "report.xml"}) {
        if (env.Exists(report)) outcome.report = env.ReadFile(report);
    }
    for (const auto& dump : fs::directory_iterator(env.Path("dumps"))) {
        outcome.report += dump.path().filename().string() + ":" + env.ReadFile("dumps/" + dump.path().filename().string());
    }
    outcome.journal = env.Journal();
    outcome.log = LastLog();
    return outcome;
}

TEST(WindowsAbiE2e, BothCallingConventionsGiveTheSameBytes) {
    WEXAL_REQUIRE_WINDOWS();
    if (!fs::exists(kStdcallDll)) GTEST_SKIP() << "the __stdcall simulator DLL was not built";
    struct Case {
        const char* name;
        std::string scenario;
        std::vector<std::string> args;
        const char* lastCall;  // the journal's last line starts with this
    };
    const Case cases[] = {
        {"DeviceReportXmlAndSampling", "", {"-im", "-ic", "-conf", "-rs", "2", "-xml", "-o:", "@DIR@\\report"},
         "QCWWANDisconnect"},
        {"FtmSweepWithThreshold", "VelNasGetRssiFtm.rssi[1,3,*,*,*] = -905\n",
         {"-ant", "1", "-mod", "0|3", "-bnd", "2", "-cha", "10", "-bw", "2", "-th", "-60", "-o:", "@DIR@\\report"},
         "QCWWANDisconnect"},
        {"AntennaReadAndWrite", "", {"-antget", "*", "-antset", "-BAND", "1", "-GPIOLENGTH", "4", "-GPIO", "0", "1", "0", "1"},
         "QCWWANDisconnect"},
        {"SarListingAndWrite", "GetSarBackoff.backoff[2,41,0,0,1] = 15\n",
         {"-sarget", "*", "-sarset", "-TECH", "2", "-BAND", "3", "-STATE", "1", "-MODULATION", "0", "-SLOT", "1",
          "-BACKOFF", "10"},
         "QCWWANDisconnect"},
        {"PinChangeFallback", "VelUIMChangePin.pin = \"4321\"\nVelUIMChangePin.result = 1071\n",
         {"-chp", "4321", "8765", "8765"}, "QCWWANDisconnect"},
        {"CrashDumps", "VelGetCrashInfo.number[0] = 5\nVelGetCrashInfo.text[0] = \"modem crashed\\n\"\n",
         {"-gcd:", "@DIR@\\dumps"}, "QCWWANDisconnect"},
        {"UsbComposition", "", {"-usbcomp:", "8"}, "QCWWANDisconnect"},
        {"NoDevice", "QCWWAN2kEnumerateDevices.count = 0\n", {"-im"}, "QCWWAN2kEnumerateDevices"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome cdecl = RunAgainst(kCdeclDll, c.scenario, c.args);
        const Outcome stdcall = RunAgainst(kStdcallDll, c.scenario, c.args);
        ASSERT_EQ(cdecl.run.exitCode, 0) << cdecl.run.err;
        EXPECT_EQ(stdcall.run.exitCode, 0) << stdcall.run.err;
        EXPECT_EQ(stdcall.run.out, cdecl.run.out);
        EXPECT_EQ(stdcall.report, cdecl.report);
        EXPECT_EQ(stdcall.journal, cdecl.journal);
        // The run really went through the library to its end.
        const size_t lastLine = cdecl.journal.rfind('\n', cdecl.journal.size() - 2);
        EXPECT_EQ(cdecl.journal.compare(lastLine == std::string::npos ? 0 : lastLine + 1,
                                        std::string(c.lastCall).size(), c.lastCall),
                  0)
            << cdecl.journal.substr(cdecl.journal.size() > 300 ? cdecl.journal.size() - 300 : 0);
        EXPECT_EQ(cdecl.log.find("exports the operation"), std::string::npos);
    }
}

// The three operations taken by name are found under either compiler's
// decorated names, and the log says which.
TEST(WindowsAbiE2e, DecoratedNamesAreFoundAndNamedInTheLog) {
    WEXAL_REQUIRE_WINDOWS();
    struct Case {
        const char* name;
        const std::string& dll;
        const char* prefix;  // before the operation's name in the export
    };
    const Case cases[] = {{"MSVC", kStdcallDll, "_"}, {"mingw", kMingwStdcallDll, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!fs::exists(c.dll)) GTEST_SKIP() << c.dll << " was not built";
        const Outcome outcome = RunAgainst(c.dll, "",
                                           {"-ant", "0", "-mod", "1", "-bnd", "1", "-cha", "10", "-antget", "3",
                                            "-antset", "-BAND", "3", "-GPIOLENGTH", "3", "-GPIO", "0", "1", "0"});
        EXPECT_NE(outcome.run.out.find("  Antenna values set successfully"), std::string::npos) << outcome.run.out;
        for (const std::string operation :
             {"VelNasGetRssiFtm@24", "VelNasGetAntennaSelection@8", "VelNasSetAntennaSelection@12"}) {
            const std::string line = "exports the operation " + operation.substr(0, operation.find('@')) + " as " +
                                     c.prefix + operation + "\r\n";
            EXPECT_NE(outcome.log.find(line), std::string::npos) << line << "\n" << outcome.log;
        }
        EXPECT_NE(outcome.journal.find("VelNasGetRssiFtm antenna=0 mode=1 band=1 channel=10 bandwidth=0"),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace wexal::e2e
