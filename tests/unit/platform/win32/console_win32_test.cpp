// The Windows key test against a real console: it reads the console's input
// buffer, not standard input, so a run with standard input redirected can
// still be stopped from the keyboard, and it never takes the key.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/system_ports.h"

namespace wexal::platform {
namespace {

INPUT_RECORD Key(WORD virtualKey, wchar_t character, bool down) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = down;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.wVirtualKeyCode = virtualKey;
    record.Event.KeyEvent.uChar.UnicodeChar = character;
    return record;
}

// The console the test runs in, with standard input on the NUL device as
// `WEXAL.exe -rs 10 < nul` has it. The console is a pseudo console of the
// test's own (private_console.exe starts the tests in one), so the only
// events in its input buffer are the ones a test puts there: a console taken
// from a terminal would also get what the terminal sends meanwhile.
class ConsoleWithRedirectedInput : public ::testing::Test {
protected:
    void SetUp() override {
        if (GetEnvironmentVariableW(L"WEXAL_PRIVATE_CONSOLE", nullptr, 0) == 0) {
            GTEST_SKIP() << "needs a console of its own: run through private_console.exe";
        }
        input_ = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
        DWORD mode = 0;
        ASSERT_TRUE(input_ != INVALID_HANDLE_VALUE && GetConsoleMode(input_, &mode)) << "no console attached";
        FlushConsoleInputBuffer(input_);
        nul_ = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
        ASSERT_NE(nul_, INVALID_HANDLE_VALUE);
        previousInput_ = GetStdHandle(STD_INPUT_HANDLE);
        SetStdHandle(STD_INPUT_HANDLE, nul_);
    }
    void TearDown() override {
        if (previousInput_ != nullptr) SetStdHandle(STD_INPUT_HANDLE, previousInput_);
        if (nul_ != INVALID_HANDLE_VALUE) CloseHandle(nul_);
        if (input_ != INVALID_HANDLE_VALUE) {
            FlushConsoleInputBuffer(input_);
            CloseHandle(input_);
        }
    }
    void Type(const INPUT_RECORD& record) {
        DWORD written = 0;
        ASSERT_TRUE(WriteConsoleInputW(input_, &record, 1, &written));
        ASSERT_EQ(written, 1u);
    }

    HANDLE input_ = INVALID_HANDLE_VALUE;
    HANDLE nul_ = INVALID_HANDLE_VALUE;
    HANDLE previousInput_ = nullptr;
    SystemConsole console_;
};

TEST_F(ConsoleWithRedirectedInput, AKeyAtTheConsoleIsSeenAndLeftWhereItIs) {
    EXPECT_FALSE(console_.KeyPending());
    Type(Key('Q', L'q', true));
    EXPECT_TRUE(console_.KeyPending());
    EXPECT_TRUE(console_.KeyPending()) << "the key must stay for the later loops";
    DWORD waiting = 0;
    ASSERT_TRUE(GetNumberOfConsoleInputEvents(input_, &waiting));
    EXPECT_EQ(waiting, 1u);
}

TEST_F(ConsoleWithRedirectedInput, OnlyAKeyGoingDownCounts) {
    struct Case {
        const char* name;
        INPUT_RECORD record;
        bool pending;
    };
    const Case cases[] = {
        {"character", Key('A', L'a', true), true},
        {"function key", Key(VK_F5, 0, true), true},
        {"key released", Key('A', L'a', false), false},
        {"shift alone", Key(VK_SHIFT, 0, true), false},
        {"control alone", Key(VK_CONTROL, 0, true), false},
        {"caps lock", Key(VK_CAPITAL, 0, true), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlushConsoleInputBuffer(input_);
        Type(c.record);
        EXPECT_EQ(console_.KeyPending(), c.pending);
    }
    // A key behind other events still counts.
    FlushConsoleInputBuffer(input_);
    Type(Key(VK_SHIFT, 0, true));
    Type(Key('A', L'a', false));
    Type(Key(VK_RETURN, L'\r', true));
    EXPECT_TRUE(console_.KeyPending());
}

// Last: the console is gone for the rest of the test program.
TEST_F(ConsoleWithRedirectedInput, WithoutAConsoleThereIsNoKey) {
    Type(Key('Q', L'q', true));
    FreeConsole();
    EXPECT_FALSE(console_.KeyPending());
}

}  // namespace
}  // namespace wexal::platform
