// One list of scenarios, both targets. Every folder under tests/e2e/scenarios
// is one run of the tool, written as data:
//
//   args                one switch or value a line (may be empty)
//   modem               the simulated modem's scenario (modemlib/simulated/README.md)
//   sysfs               a folder under tests/fixtures to read as /sys (Linux);
//                       without it the run sees an empty /sys
//   input/...           files laid into the run's folder first
//   expected/console    standard output, byte for byte
//   expected/journal    the simulated modem's journal of calls
//   expected/log        the diagnostic log, time fields masked
//   expected/files/...  every file the run leaves in its folder
//   differences         "<output> <reason>" a line: an output the Windows
//                       build writes otherwise, for that reason, whose bytes
//                       are then expected.windows/<output>
//
// The same folder runs against wexal and against WEXAL.exe under wine, each
// with its own target's simulator (ctest runs the Windows cases once more with
// the simulator's __stdcall DLL). A difference between the targets fails unless the
// scenario lists it. WEXAL_E2E_REGENERATE=native (or =windows) writes what the
// runs produce into expected/ (expected.windows/ for the listed outputs)
// instead of comparing, for writing a new scenario; review the bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "json_report_check.h"
#include "scenario_masks.h"

namespace wexal::e2e {
namespace {

namespace fs = std::filesystem;

enum class Target { Native, Windows };

std::string TargetName(Target target) {
    switch (target) {
        case Target::Native: return "Native";
        case Target::Windows: return "Windows";
    }
    return "";
}

bool IsWindows(Target target) { return target == Target::Windows; }

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

std::vector<std::string> ScenarioNames() {
    std::vector<std::string> names;
    const fs::path root = WEXAL_E2E_SCENARIOS;
    if (!fs::is_directory(root)) return names;
    for (const auto& entry : fs::directory_iterator(root)) {
        if (entry.is_directory()) names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Files of the run's folder that the harness itself puts there.
const std::set<std::string> kHarnessEntries = {"home",     "config",   "state",       "cache",
                                               "data",     "registry", "appdata",     "journal.txt",
                                               "scenario.txt", "sysfs",    ".stdout",     ".stderr"};

// What one run left behind, by output name.
struct Outputs {
    std::map<std::string, std::string> bytes;
};

// The run's own logs: the files in the log folder itself (earlier runs' logs
// of the shared wine prefix are in the archive folder below it by then).
std::vector<fs::path> RunLogs(const ToolEnvironment& env, Target target) {
    const fs::path folder =
        fs::path(IsWindows(target) ? ToolEnvironment::WindowsCommonAppData() : env.Path("appdata")) / "Velmaro/Logs";
    std::vector<fs::path> logs;
    if (!fs::is_directory(folder)) return logs;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() == ".txt") logs.push_back(entry.path());
    }
    std::sort(logs.begin(), logs.end());
    return logs;
}

Outputs Collect(const ToolEnvironment& env, Target target, const ToolRun& run, const std::set<std::string>& inputs) {
    Outputs outputs;
    outputs.bytes["console"] = run.out;
    outputs.bytes["journal"] = env.Journal();
    const std::vector<fs::path> logs = RunLogs(env, target);
    std::string log;
    for (const fs::path& path : logs) log += ReadBytes(path);
    outputs.bytes["log"] = MaskLogTimes(log);

    for (auto it = fs::recursive_directory_iterator(env.dir()); it != fs::recursive_directory_iterator(); ++it) {
        const std::string relative = fs::relative(it->path(), env.dir()).generic_string();
        const std::string top = relative.substr(0, relative.find('/'));
        if (kHarnessEntries.count(top)) {
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && !inputs.count(relative)) {
            outputs.bytes["files/" + relative] = ReadBytes(it->path());
        }
    }
    for (auto& [name, bytes] : outputs.bytes) bytes = MaskDateTimes(bytes);
    return outputs;
}

std::map<std::string, std::string> ReadExpected(const fs::path& folder) {
    std::map<std::string, std::string> expected;
    if (!fs::is_directory(folder)) return expected;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            expected[fs::relative(entry.path(), folder).generic_string()] = ReadBytes(entry.path());
        }
    }
    return expected;
}

// Output name -> why the Windows build writes it otherwise.
std::map<std::string, std::string> ReadDifferences(const fs::path& scenario) {
    std::map<std::string, std::string> differences;
    for (const std::string& line : Lines(ReadBytes(scenario / "differences"))) {
        if (line.empty() || line[0] == '#') continue;
        const size_t space = line.find(' ');
        differences[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
    }
    return differences;
}

// The value of "-i:" among the arguments, or "".
std::string InputFileName(const std::vector<std::string>& args) {
    const auto at = std::find(args.begin(), args.end(), "-i:");
    return at != args.end() && at + 1 != args.end() ? *(at + 1) : std::string();
}

// The switches a scenario's run reads: its arguments, or its input file's.
std::vector<std::string> ScenarioSwitches(const fs::path& folder) {
    std::vector<std::string> args = Lines(ReadBytes(folder / "args"));
    const std::string file = InputFileName(args);
    if (file.empty()) return args;
    std::vector<std::string> tokens;
    std::istringstream in(ReadBytes(folder / "input" / file));
    std::string token;
    while (std::getline(in, token, ' ')) tokens.push_back(token);
    return tokens;
}

class ScenarioSuite : public ::testing::TestWithParam<std::tuple<std::string, Target>> {
protected:
    fs::path Folder() const { return fs::path(WEXAL_E2E_SCENARIOS) / std::get<0>(GetParam()); }
    Target target() const { return std::get<1>(GetParam()); }

    void SkipWhenNotBuilt() {
        if (!IsWindows(target())) {
            if (!ToolEnvironment::NativeAvailable()) GTEST_SKIP() << "wexal or the simulator was not built";
            return;
        }
        if (!ToolEnvironment::WindowsAvailable()) GTEST_SKIP() << "WEXAL.exe, the simulator DLL or wine is absent";
    }

    // Lays out the run's folder and runs the tool once, with `added` after
    // the scenario's own switches (and after those of its input file, which
    // replace the command line's).
    ToolRun RunScenario(ToolEnvironment& env, std::set<std::string>* inputs,
                        const std::vector<std::string>& added = {}) {
        const fs::path folder = Folder();
        if (fs::exists(folder / "modem")) env.SetScenario(ReadBytes(folder / "modem"));
        if (fs::is_directory(folder / "input")) {
            for (const auto& entry : fs::recursive_directory_iterator(folder / "input")) {
                if (!entry.is_regular_file()) continue;
                const std::string relative = fs::relative(entry.path(), folder / "input").generic_string();
                env.WriteFile(relative, ReadBytes(entry.path()));
                inputs->insert(relative);
            }
        }
        std::string sysfs = env.Path("sysfs");
        fs::create_directories(sysfs);
        const std::vector<std::string> chosen = Lines(ReadBytes(folder / "sysfs"));
        if (!chosen.empty() && !chosen[0].empty()) sysfs = std::string(WEXAL_TEST_FIXTURES_DIR) + "/" + chosen[0];
        env.AddEnvironment("WEXAL_SYSFS_ROOT=" + sysfs);

        std::vector<std::string> args = Lines(ReadBytes(folder / "args"));
        if (!added.empty()) {
            const std::string file = InputFileName(args);
            if (!file.empty()) {
                std::string tokens = env.ReadFile(file);
                for (const std::string& token : added) tokens += " " + token;
                env.WriteFile(file, tokens);
            }
            args.insert(args.end(), added.begin(), added.end());
        }
        return IsWindows(target()) ? env.RunWindows(args) : env.Run(args);
    }
};

TEST_P(ScenarioSuite, LeavesTheExpectedBytes) {
    SkipWhenNotBuilt();
    if (IsSkipped()) return;
    ToolEnvironment env;
    std::set<std::string> inputs;
    const ToolRun run = RunScenario(env, &inputs);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Outputs actual = Collect(env, target(), run, inputs);

    const fs::path folder = Folder();
    const auto differences = ReadDifferences(folder);
    const auto shared = ReadExpected(folder / "expected");
    const auto windowsOwn = ReadExpected(folder / "expected.windows");
    for (const auto& [name, bytes] : windowsOwn) {
        EXPECT_TRUE(differences.count(name)) << name << " has Windows bytes of its own but no reason in differences";
    }

    const char* regenerate = std::getenv("WEXAL_E2E_REGENERATE");
    if (regenerate && std::string(regenerate) == (IsWindows(target()) ? "windows" : "native")) {
        for (const auto& [name, bytes] : actual.bytes) {
            const bool own = IsWindows(target()) && differences.count(name);
            if (IsWindows(target()) && !own) continue;
            WriteBytes(folder / (own ? "expected.windows" : "expected") / name, bytes);
        }
        GTEST_SKIP() << "expected bytes written; review them";
    }

    std::set<std::string> names;
    for (const auto& [name, bytes] : actual.bytes) names.insert(name);
    for (const auto& [name, bytes] : shared) names.insert(name);
    for (const std::string& name : names) {
        const bool own = IsWindows(target()) && differences.count(name);
        const auto& expected = own ? windowsOwn : shared;
        const auto want = expected.find(name);
        const auto got = actual.bytes.find(name);
        if (want == expected.end()) {
            ADD_FAILURE() << TargetName(target()) << " wrote " << name << ", which the scenario does not expect";
            continue;
        }
        if (got == actual.bytes.end()) {
            ADD_FAILURE() << TargetName(target()) << " did not write " << name;
            continue;
        }
        EXPECT_EQ(got->second, want->second) << TargetName(target()) << ": " << name
                                             << (own ? " (Windows bytes: " + differences.at(name) + ")" : "");
    }
}

std::string ParamName(const ::testing::TestParamInfo<ScenarioSuite::ParamType>& info) {
    std::string name = TargetName(std::get<1>(info.param)) + "_" + std::get<0>(info.param);
    for (char& c : name) {
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(BothTargets, ScenarioSuite,
                         ::testing::Combine(::testing::ValuesIn(ScenarioNames()),
                                            ::testing::Values(Target::Native, Target::Windows)),
                         ParamName);

// Every scenario that writes a report, run once more with "-xml" and
// "-json": the JSON report must pass the schema and say what the XML report
// of the same run says, field by field.
class JsonReportAgreement : public ScenarioSuite {};

std::vector<std::string> ReportScenarioNames() {
    std::vector<std::string> names;
    for (const std::string& name : ScenarioNames()) {
        const std::vector<std::string> switches = ScenarioSwitches(fs::path(WEXAL_E2E_SCENARIOS) / name);
        if (std::find(switches.begin(), switches.end(), "-o:") != switches.end()) names.push_back(name);
    }
    return names;
}

TEST_P(JsonReportAgreement, JsonPassesTheSchemaAndAgreesWithTheXml) {
    SkipWhenNotBuilt();
    if (IsSkipped()) return;
    ToolEnvironment env;
    std::set<std::string> inputs;
    const ToolRun run = RunScenario(env, &inputs, {"-xml", "-json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    std::vector<fs::path> reports;
    for (const auto& entry : fs::directory_iterator(env.dir())) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") reports.push_back(entry.path());
    }
    ASSERT_EQ(reports.size(), 1u) << TargetName(target()) << " wrote no JSON report, or several:\n" << run.out;
    fs::path xml = reports[0];
    xml.replace_extension(".xml");
    ASSERT_TRUE(fs::exists(xml)) << xml;

    const JsonCheck check = CheckJsonReport(reports[0], xml);
    if (check.Unavailable()) GTEST_SKIP() << check.output;
    EXPECT_EQ(check.status, 0) << TargetName(target()) << ":\n" << check.output << ReadBytes(reports[0]);
}

INSTANTIATE_TEST_SUITE_P(BothTargets, JsonReportAgreement,
                         ::testing::Combine(::testing::ValuesIn(ReportScenarioNames()),
                                            ::testing::Values(Target::Native, Target::Windows)),
                         ParamName);

TEST(ScenarioList, HasScenarios) { EXPECT_FALSE(ScenarioNames().empty()) << WEXAL_E2E_SCENARIOS; }

}  // namespace
}  // namespace wexal::e2e
