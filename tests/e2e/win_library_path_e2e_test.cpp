// Where WEXAL.exe under wine takes its modem library from: a path whose
// characters no ANSI code page has (Cyrillic, Greek and Japanese together),
// with the simulator's scenario beside it, and, for a bare name, the
// executable's folder and the system's, never the current folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e_harness.h"

namespace wexal::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kSimulatorDll = std::string(WEXAL_WINDOWS_BUILD) + "/modemlib/simulated/GobiApi.dll";

// The log of the last Windows run: the one file at the top of the log folder
// (earlier ones are archived below it).
std::string LastWindowsLog() {
    std::string log;
    const fs::path folder = fs::path(ToolEnvironment::WindowsCommonAppData()) / "Velmaro/Logs";
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        if (entry.is_regular_file() && entry.path().extension() == ".txt") log += ReadBytes(entry.path());
    }
    return log;
}

TEST(WindowsLoaderE2e, ALibraryAndItsScenarioOutsideTheAnsiCodePageLoad) {
    WEXAL_REQUIRE_WINDOWS();
    ToolEnvironment env;
    const std::string folder = "\xD0\x9C\xD0\xBE\xD0\xB4\xD0\xB5\xD0\xBC \xCE\xBB \xE6\x97\xA5\xE6\x9C\xAC";  // "Модем λ 日本"
    fs::create_directories(env.Path(folder));
    fs::copy_file(kSimulatorDll, env.Path(folder + "/GobiApi.dll"));
    env.WriteFile(folder + "/scenario.txt", "GetSerialNumbers.imei = \"490154203237518\"\n");
    env.AddEnvironment("WEXAL_MODEM_LIBRARY=" + ToolEnvironment::WinePath(env.Path(folder + "/GobiApi.dll")));
    env.AddEnvironment("WEXAL_SIM_SCENARIO=" + ToolEnvironment::WinePath(env.Path(folder + "/scenario.txt")));
    const ToolRun run = env.RunWindows({"-im"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.rfind("  Searching for device...\r\n\r\n  Device interface ID: QCQMI0008 \r\n", 0), 0u)
        << run.out;
    EXPECT_NE(run.out.find("490154203237518"), std::string::npos) << "the scenario was not read\n" << run.out << run.err;
    EXPECT_EQ(run.err.find("cannot read the scenario"), std::string::npos) << run.err;
    EXPECT_NE(env.Journal().find("QCWWANDisconnect"), std::string::npos);
}

// WEXAL.exe copied into app/ with no library named: GobiApi.dll in the
// current folder (the run's folder) must not load, one beside the executable
// must, and the log names the full path of the one that did.
TEST(WindowsLoaderE2e, ABareLibraryNameIsNeverTakenFromTheCurrentFolder) {
    WEXAL_REQUIRE_WINDOWS();
    ToolEnvironment env;
    fs::create_directories(env.Path("app"));
    fs::copy_file(std::string(WEXAL_WINDOWS_BUILD) + "/WEXAL.exe", env.Path("app/WEXAL.exe"));
    env.UseExecutables("", env.Path("app/WEXAL.exe"));
    env.AddEnvironment("WEXAL_MODEM_LIBRARY=");
    fs::copy_file(kSimulatorDll, env.Path("GobiApi.dll"));  // planted in the working folder

    const ToolRun planted = env.RunWindows({"-im"});
    EXPECT_EQ(planted.out, "  Searching for device...\r\n\r\n  Unable to enumerate devices. \r\n\r\n");
    EXPECT_EQ(env.Journal(), "") << "the planted library ran";
    const std::string plantedLog = LastWindowsLog();
    EXPECT_NE(plantedLog.find("Unable to load the modem library GobiApi.dll: not found in "), std::string::npos)
        << plantedLog;

    fs::copy_file(kSimulatorDll, env.Path("app/GobiApi.dll"));
    const ToolRun beside = env.RunWindows({"-im"});
    EXPECT_NE(beside.out.find("  Device interface ID: QCQMI0008 \r\n"), std::string::npos) << beside.out;
    const std::string loaded = "Loaded the modem library " + ToolEnvironment::WinePath(env.Path("app/GobiApi.dll"));
    EXPECT_NE(LastWindowsLog().find(loaded + "\r\n"), std::string::npos) << loaded << "\n" << LastWindowsLog();
}

}  // namespace
}  // namespace wexal::e2e
