// "-smbios" through the real binary against recorded sysfs trees: the report
// comes from the firmware table alone and no modem is ever asked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_harness.h"
#include "log_lines.h"

namespace wexal::e2e {
namespace {

const std::string kTrees = std::string(WEXAL_TEST_FIXTURES_DIR) + "/smbios/";

const std::string kRawTableReport =
    "PC SMBIOS information: \r\n\r\n"
    "PC Manufacturer: Raw Maker\r\n"
    "Family: Raw Family\r\n"
    "Product Name: Raw Model\r\n"
    "BIOS Vendor: Raw BIOS Inc.\r\n"
    "BIOS Version: R7.01\r\n"
    "BIOS Major Release: 7\r\n"
    "BIOS Minor Release: 1\r\n"
    "Enclosure Type: 23\r\n";

TEST(SmbiosE2e, ReportComesFromTheSysfsTreeWithoutAModem) {
    WEXAL_REQUIRE_NATIVE();
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    // Modem switches next to "-smbios" change nothing: the report ends the run.
    const Case cases[] = {
        {"Alone", {"-smbios"}},
        {"WithModemSwitches", {"-im", "-smbios", "-gcd:", "dumps", "-usbcomp:", "8", "-chp", "1234", "5678", "5678"}},
        {"WithOutputFile", {"-smbios", "-xml", "-o:", "report"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolEnvironment env;
        env.AddEnvironment("WEXAL_SYSFS_ROOT=" + kTrees + "sysfs-root/sys");
        const ToolRun run = env.Run(c.args);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, kRawTableReport);
        EXPECT_EQ(env.Journal(), "");
        EXPECT_FALSE(env.Exists("report.xml"));
        EXPECT_FALSE(env.Exists("registry/HKEY_LOCAL_MACHINE.reg"));
    }
}

TEST(SmbiosE2e, AnswersAndSizesAreTraced) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    env.AddEnvironment("WEXAL_SYSFS_ROOT=" + kTrees + "sysfs-root/sys");
    env.Run({"-smbios"});
    const std::string log = AllLogs(env);
    for (const char* line : {" i :   SMBIS manufacturer string required length: 9 characters\r\n",
                             " i :   SMBIOS manufacturer string: Raw Maker\r\n",
                             " i :   SMBIOS BIOS major release string: 7\r\n",
                             " i :   SMBIOS enclosure type: 23\r\n",
                             " E :   CVelSmbios::GetSmbiosString: Failed to retrieve manufacturer string because type 2 "
                             "SMBIOS info not exist\r\n"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
}

TEST(SmbiosE2e, ATreeWithoutDmiPrintsNothingAndTracesWhy) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    env.WriteFile("empty-sys/.keep", "");
    env.AddEnvironment("WEXAL_SYSFS_ROOT=" + env.Path("empty-sys"));
    const ToolRun run = env.Run({"-smbios"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(env.Journal(), "");
    EXPECT_NE(AllLogs(env).find(" E :   CVelSmbios::Init: GetSystemFirmwareTable failed to get SMBIOS buffer length, "
                                "GLE: 2\r\n"),
              std::string::npos);
}

}  // namespace
}  // namespace wexal::e2e
