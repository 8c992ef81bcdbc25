// The alter event cannot crash or silence the logger: a flood of signals
// costs a bounded number of reloads, and a name someone else holds is
// passed over.
#include "logger_test_support.h"

namespace tbdtest {
namespace {

constexpr auto CU = RegistryRoot::CurrentUser;
constexpr const wchar_t* P = L"Software\\ToolBoxDebug\\WEXAL";

size_t Count(const std::string& bytes, const std::string& part) {
    size_t count = 0;
    for (size_t at = bytes.find(part); at != std::string::npos; at = bytes.find(part, at + 1)) ++count;
    return count;
}

class AlterEventTest : public LoggerTest {};

TEST_F(AlterEventTest, AFloodOfSignalsCostsOneReloadPerPollAndNoRecursion) {
    ASSERT_EQ(StartTool(), 1);
    const std::string reload = "Apply TBD logging registry over-rides";
    const size_t atStart = Count(ReadBytes(CurrentLogPath()), reload);
    // This event hands out one signal per take, the way a counting
    // semaphore would without draining: the reload's own trace line must not
    // poll it again from inside the reload.
    events.signals = 200000;
    TbdTrace(TBCT_INFO, TBDML_INFORMATION, L"after the flood");
    const std::string bytes = ReadBytes(CurrentLogPath());
    EXPECT_EQ(Count(bytes, reload), atStart + 1);
    EXPECT_NE(bytes.find("after the flood\r\n"), std::string::npos);
    EXPECT_EQ(events.signals.load(), 200000 - 1);
}

TEST_F(AlterEventTest, ANameAnotherProcessHoldsIsPassedOverForTheNextTick) {
    events.takenNames = 3;
    ASSERT_EQ(StartTool(), 1);
    ASSERT_EQ(events.names.size(), 4u);
    EXPECT_EQ(events.names[0], L"ToolBoxDebug_AlterEvent_4660_WEXAL");
    EXPECT_EQ(events.names[3], L"ToolBoxDebug_AlterEvent_4663_WEXAL");
    SetWord(CU, P, L"TraceLevel", L"TBDOL_ERROR");
    events.signals = 1;
    TbdTrace(TBCT_INFO, TBDML_INFORMATION, L"dropped after the reload");
    EXPECT_EQ(ReadBytes(CurrentLogPath()).find("dropped after the reload"), std::string::npos);
}

TEST_F(AlterEventTest, WithEveryNameTakenTheRunLogsWithoutTheEvent) {
    events.takenNames = 1000;
    ASSERT_EQ(StartTool(), 1);
    ASSERT_TRUE(TbdGetState().btbdInitialized);
    TbdTrace(TBCT_INFO, TBDML_INFORMATION, L"still logged");
    EXPECT_NE(ReadBytes(CurrentLogPath()).find("still logged\r\n"), std::string::npos);
    const auto lines = debug.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0],
              L"TBD : Every alter event name tried belongs to another process; the settings are not re-read during "
              L"this run\r\n");
}

}  // namespace
}  // namespace tbdtest
