// What station scripts rely on from outside: "--version", "--help", the
// exit status of "-exitstatus", and the JSON report of runs whose reads fail
// or whose modem strings hold any byte, from the real binaries, each target
// with its simulator.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "json_report_check.h"

namespace wexal::e2e {
namespace {

namespace fs = std::filesystem;

TEST(StationScriptE2e, VersionIsOneLineWithoutModemLogOrSettings) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    const ToolRun run = env.Run({"-conf", "--version"});
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_FALSE(run.out.empty());
    EXPECT_EQ(run.out.rfind("WEXAL ", 0), 0u) << run.out;
    EXPECT_EQ(run.out.find("\r\n"), run.out.size() - 2) << run.out;
    EXPECT_NE(run.out.find("(linux-"), std::string::npos) << run.out;
    // The simulator the harness names is the one library the run would load.
    EXPECT_NE(run.out.find("libwexal-simmodem.so (WEXAL_MODEM_LIBRARY)"), std::string::npos) << run.out;
    EXPECT_EQ(env.Journal(), "");
    EXPECT_FALSE(fs::exists(env.Path("appdata/Velmaro"))) << "a log was written";
    EXPECT_TRUE(!fs::exists(env.Path("registry")) || fs::is_empty(env.Path("registry")));
}

TEST(StationScriptE2e, HelpIsTheUsageScreen) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    const ToolRun help = env.Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out, env.Run({"?"}).out);
    EXPECT_EQ(env.Journal(), "");
}

struct StatusCase {
    const char* name;
    std::string scenario;
    std::vector<std::string> args;
    int status;
};

const StatusCase kStatusCases[] = {
    {"Succeeded", "", {"-im", "-conf"}, 0},
    {"VerdictFailed", "VelNasGetRssiFtm.rssi[*,*,*,*,*] = -655\n",
     {"-ant", "0", "-mod", "2", "-bnd", "1", "-cha", "10", "-th", "-70"}, 1},
    {"NoDevice", "QCWWAN2kEnumerateDevices.count = 0\n", {"-im"}, 2},
    {"ReadFailed", "UIMGetICCID.result = 12\n", {"-ic"}, 3},
    {"InvalidInput", "", {"-antget", "x"}, 4},
};

class ExitStatusE2e : public ::testing::TestWithParam<std::tuple<StatusCase, bool>> {};

TEST_P(ExitStatusE2e, EndsWithTheStatusAskedFor) {
    const auto& [c, windows] = GetParam();
    if (windows) {
        WEXAL_REQUIRE_WINDOWS();
    } else {
        WEXAL_REQUIRE_NATIVE();
    }
    ToolEnvironment env;
    if (!c.scenario.empty()) env.SetScenario(c.scenario);
    std::vector<std::string> args = c.args;
    const ToolRun quiet = windows ? env.RunWindows(args) : env.Run(args);
    EXPECT_EQ(quiet.exitCode, 0) << quiet.out;
    args.push_back("-exitstatus");
    const ToolRun asked = windows ? env.RunWindows(args) : env.Run(args);
    EXPECT_EQ(asked.exitCode, c.status) << asked.out;
    // The switch changes the status only, never a byte of the output.
    EXPECT_EQ(asked.out, quiet.out);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExitStatusE2e,
                         ::testing::Combine(::testing::ValuesIn(kStatusCases), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_Windows" : "_Native");
                         });

// The shapes the scenarios do not reach: failed reads, failed samples and
// measurements, unnamed numbers, and modem strings with control characters
// and bytes above 127 (each target decodes those in its own code page; the
// JSON must still say what the XML says).
struct JsonCase {
    const char* name;
    std::string scenario;
    std::vector<std::string> args;
};

const JsonCase kJsonCases[] = {
    {"FailedReads",
     "GetSerialNumbers.result = 12\nUIMGetICCID.result = 3\nGetManufacturer.result = 2\n"
     "GetModelID.result = 1\nGetFirmwareInfo.result = 4\n",
     {"-conf", "-im", "-ic", "-ts"}},
    {"FailedSamplesAndEveryTechnology",
     "VelGetSignalStrengthInfo.result = 0, 1071, 0\nVelGetSignalStrengthInfo.gsmRssi = -70\n"
     "VelGetSignalStrengthInfo.wcdmaRssi = -80\nVelGetSignalStrengthInfo.wcdmaEcio = -6\n"
     "VelGetSignalStrengthInfo.cdmaRssi = -90\nVelGetSignalStrengthInfo.hdrRssi = -95\n"
     "VelGetSignalStrengthInfo.hdrSinr = 8\n",
     {"-rs", "3", "-ts"}},
    {"FailedMeasurementWithTimes",
     "VelNasGetRssiFtm.rssi[*,*,*,*,*] = -705\nVelNasGetRssiFtm.result[0,2,1,20,*] = 3\n",
     {"-ant", "0", "-mod", "2", "-bnd", "1", "-cha", "10|20", "-th", "-70", "-ts"}},
    {"AnyModemByte",
     "GetModelID.model = \"M\\x01\\x7f<&>\\x1b[1m\\xe9\\xff\"\n"
     "GetManufacturer.manufacturer = \"Caf\\xc3\\xa9 \\\"Q\\\"\\t\\x80\"\n"
     "GetSerialNumbers.imei = \"35\\x8f\\x9d\"\nGetFirmwareInfo.carrier = 3\n"
     "GetFirmwareInfo.technology = 0\nGetFirmwareInfo.gps = 0\n",
     {"-conf", "-im"}},
};

class JsonReportE2e : public ::testing::TestWithParam<std::tuple<JsonCase, bool>> {};

TEST_P(JsonReportE2e, PassesTheSchemaAndAgreesWithTheXml) {
    const auto& [c, windows] = GetParam();
    if (windows) {
        WEXAL_REQUIRE_WINDOWS();
    } else {
        WEXAL_REQUIRE_NATIVE();
    }
    ToolEnvironment env;
    env.SetScenario(c.scenario);
    std::vector<std::string> args = c.args;
    for (const char* more : {"-xml", "-json", "-o:", "report"}) args.push_back(more);
    const ToolRun run = windows ? env.RunWindows(args) : env.Run(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const JsonCheck check = CheckJsonReport(env.Path("report.json"), env.Path("report.xml"));
    if (check.Unavailable()) GTEST_SKIP() << check.output;
    EXPECT_EQ(check.status, 0) << check.output << env.ReadFile("report.json");
}

INSTANTIATE_TEST_SUITE_P(Cases, JsonReportE2e, ::testing::Combine(::testing::ValuesIn(kJsonCases), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_Windows" : "_Native");
                         });

}  // namespace
}  // namespace wexal::e2e
