// WEXAL.exe under wine loads a modem library whose path holds characters
// that no ANSI code page has (Cyrillic, Greek and Japanese together).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e_harness.h"

namespace wexal::e2e {
namespace {

namespace fs = std::filesystem;

TEST(WindowsLoaderE2e, ALibraryPathOutsideTheAnsiCodePageLoads) {
    WEXAL_REQUIRE_WINDOWS();
    ToolEnvironment env;
    const std::string folder = "\xD0\x9C\xD0\xBE\xD0\xB4\xD0\xB5\xD0\xBC \xCE\xBB \xE6\x97\xA5\xE6\x9C\xAC";  // "Модем λ 日本"
    fs::create_directories(env.Path(folder));
    fs::copy_file(std::string(WEXAL_WINDOWS_BUILD) + "/modemlib/simulated/GobiApi.dll", env.Path(folder + "/GobiApi.dll"));
    env.AddEnvironment("WEXAL_MODEM_LIBRARY=" + ToolEnvironment::WinePath(env.Path(folder + "/GobiApi.dll")));
    const ToolRun run = env.RunWindows({"-im"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.rfind("  Searching for device...\r\n\r\n  Device interface ID: QCQMI0008 \r\n", 0), 0u)
        << run.out;
    EXPECT_NE(env.Journal().find("QCWWANDisconnect"), std::string::npos);
}

}  // namespace
}  // namespace wexal::e2e
