// Eight threads tracing at once while the size limit replaces the file
// again and again: every line arrives whole, none is lost or doubled, with
// the test's clock and with the real one (whose millisecond stamps repeat
// between replacements).
#include <regex>
#include <set>
#include <thread>

#include "logger_test_support.h"
#include "platform/system_ports.h"

namespace tbdtest {
namespace {

constexpr int kThreads = 8;
constexpr int kLinesPerThread = 400;

void TracedStep() { TBD_CALL_SCOPE(L"CThreads::TracedStep()"); }

class ThreadsTest : public LoggerTest, public ::testing::WithParamInterface<bool> {
protected:
    wexal::platform::SystemClock realClock;
};

TEST_P(ThreadsTest, EightThreadsUnderTheSizeLimitLoseNoLine) {
    SetNumber(RegistryRoot::CurrentUser, kPerLogger, L"MaxLogSize", 8192);
    SetNumber(RegistryRoot::CurrentUser, kPerLogger, L"ArchivedLogs", 100000);
    clock.stepMs = 1;
    clock.fixedThreadId = 0;
    if (GetParam()) {
        TbdPlatform platform = TbdGetState().platform;
        platform.clock = &realClock;
        TbdSetPlatform(platform);
    }
    ASSERT_EQ(StartTool(), 1);
    TbdGetState().abClassEnabled[TBDCT_ALL_FUNCTIONS] = false;

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLinesPerThread; ++i) {
                TbdTrace(TBCT_INFO, TBDML_INFORMATION, L"thread %d line %d payload %s", t, i,
                         L"abcdefghijklmnopqrstuvwxyz");
                TracedStep();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    TbdStop();

    const std::regex whole(
        R"(^[A-Z][a-z]{2}-\d\d \d\d:\d\d:\d\d\.\d{3} \d+\.\d{6} [0-9a-f]{8} i :   thread (\d) line (\d+) payload abcdefghijklmnopqrstuvwxyz$)");
    std::set<std::pair<int, int>> seen;
    size_t files = 0;
    for (const auto& folder : {LogFolder(), ArchiveFolder()}) {
        for (const auto& name : Names(folder)) {
            if (std::filesystem::is_directory(std::filesystem::path(Path(folder, name)))) continue;
            const std::string bytes = ReadBytes(Path(folder, name));
            ++files;
            size_t start = 0;
            for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
                const std::string line = bytes.substr(start, end - start);
                if (line.find("thread ") == std::string::npos) continue;
                std::smatch match;
                ASSERT_TRUE(std::regex_match(line, match, whole)) << line;
                EXPECT_TRUE(seen.insert({std::stoi(match[1]), std::stoi(match[2])}).second) << line;
            }
            EXPECT_EQ(start, bytes.size()) << "a torn line at the end of a file";
        }
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kLinesPerThread));
    EXPECT_GT(files, 5u);
}

INSTANTIATE_TEST_SUITE_P(Clocks, ThreadsTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "RealClock" : "TestClock"; });

}  // namespace
}  // namespace tbdtest
