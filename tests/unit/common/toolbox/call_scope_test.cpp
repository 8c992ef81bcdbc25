// The call tracer: entry and exit lines, durations, totals and counts.
#include <stdexcept>

#include "logger_test_support.h"

namespace tbdtest {
namespace {

class CallScopeTest : public LoggerTest {
protected:
    void SetUp() override {
        LoggerTest::SetUp();
        SetNumber(RegistryRoot::CurrentUser, kPerLogger, L"OutputToDebug", 1);
        ASSERT_EQ(StartTool(), 1);
    }
    std::vector<std::wstring> CallLines() {
        std::vector<std::wstring> lines;
        for (const auto& line : debug.Lines()) {
            if (line.find(L" h : ") != std::wstring::npos) lines.push_back(TextOf(line));
        }
        return lines;
    }
};

void Worked(FakeClock& clock, uint64_t milliseconds) {
    TBD_CALL_SCOPE(L"CTest::Worked()");
    clock.ticks += milliseconds;
}

void Failing(FakeClock& clock) {
    TBD_CALL_SCOPE(L"CTest::Failing()");
    clock.ticks += 3;
    throw std::runtime_error("left by an exception");
}

void Unnamed(FakeClock& clock) {
    static std::atomic<uint64_t> total{0};
    static std::atomic<int32_t> calls{0};
    TbdCallScope scope(nullptr, &total, &calls);
    clock.ticks += 1;
}

int32_t Quiet(FakeClock& clock) {
    static std::atomic<uint64_t> total{0};
    static std::atomic<int32_t> calls{0};
    {
        TbdCallScope scope(L"CTest::Quiet()", &total, &calls);
        clock.ticks += 2;
    }
    return calls.load();
}

TEST_F(CallScopeTest, ExitLinesAddUpDurationsAndCalls) {
    Worked(clock, 5);
    Worked(clock, 7);
    Worked(clock, 0);
    const std::vector<std::wstring> expected = {
        L"+ CTest::Worked()", L"- CTest::Worked() (Duration: 5ms, Total time: 5ms, Calls: 1)",
        L"+ CTest::Worked()", L"- CTest::Worked() (Duration: 7ms, Total time: 12ms, Calls: 2)",
        L"+ CTest::Worked()", L"- CTest::Worked() (Duration: 0ms, Total time: 12ms, Calls: 3)",
    };
    EXPECT_EQ(CallLines(), expected);
}

TEST_F(CallScopeTest, ScopeLeftByAnExceptionStillLogsAndCounts) {
    EXPECT_THROW(Failing(clock), std::runtime_error);
    EXPECT_THROW(Failing(clock), std::runtime_error);
    ASSERT_EQ(CallLines().size(), 4u);
    EXPECT_EQ(CallLines()[3], L"- CTest::Failing() (Duration: 3ms, Total time: 6ms, Calls: 2)");
}

TEST_F(CallScopeTest, NullNamePrintsNullOnExit) {
    Unnamed(clock);
    ASSERT_EQ(CallLines().size(), 2u);
    EXPECT_EQ(CallLines()[1], L"- NULL (Duration: 1ms, Total time: 1ms, Calls: 1)");
}

TEST_F(CallScopeTest, SwitchedOffOrStoppedLoggerStillCountsCalls) {
    TbdGetState().abClassEnabled[TBDCT_ALL_FUNCTIONS] = false;
    Quiet(clock);
    Quiet(clock);
    EXPECT_TRUE(CallLines().empty());
    TbdGetState().abClassEnabled[TBDCT_ALL_FUNCTIONS] = true;
    Quiet(clock);
    ASSERT_EQ(CallLines().size(), 2u);
    EXPECT_EQ(CallLines()[1], L"- CTest::Quiet() (Duration: 2ms, Total time: 6ms, Calls: 3)");
    TbdStop();
    EXPECT_EQ(Quiet(clock), 4);
    EXPECT_EQ(CallLines().size(), 2u);
}

TEST_F(CallScopeTest, LevelTwoMustPassAThreshold) {
    TbdGetState().iFileLevel = TBDOL_NONE;
    TbdGetState().iDebugLevel = TBDOL_NONE;
    Worked(clock, 1);
    EXPECT_TRUE(CallLines().empty());
}

}  // namespace
}  // namespace tbdtest
