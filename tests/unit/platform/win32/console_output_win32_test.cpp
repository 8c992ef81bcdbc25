// The Windows console port with its output redirected, as station scripts run
// it (`WEXAL.exe -conf > out.txt`, `WEXAL.exe -conf | findstr ...`): the
// bytes of the code page exactly as the lines hold them, "\r\n" kept as two
// bytes with no carriage return added, and each write out of the process
// before Write returns.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "fakes/scratch_folder.h"
#include "platform/system_ports.h"

namespace wexal::platform {
namespace {

// Standard output swapped for another handle for one test.
class RedirectedOutput : public ::testing::Test {
protected:
    void Redirect(HANDLE handle) {
        previous_ = GetStdHandle(STD_OUTPUT_HANDLE);
        ASSERT_TRUE(SetStdHandle(STD_OUTPUT_HANDLE, handle));
        redirected_ = true;
    }
    void TearDown() override {
        if (redirected_) SetStdHandle(STD_OUTPUT_HANDLE, previous_);
    }

    SystemConsole console_;

private:
    HANDLE previous_ = nullptr;
    bool redirected_ = false;
};

// What another handle on the file reads right now.
std::string ReadWhileOpen(const std::wstring& path) {
    HANDLE reader = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                0, nullptr);
    if (reader == INVALID_HANDLE_VALUE) return "<cannot open>";
    std::string bytes(4096, '\0');
    DWORD read = 0;
    ReadFile(reader, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(reader);
    bytes.resize(read);
    return bytes;
}

// Whatever the pipe holds now, read in one go.
std::string Drain(HANDLE readEnd) {
    std::string bytes(64, '\0');
    DWORD read = 0;
    if (!ReadFile(readEnd, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) return "<read failed>";
    bytes.resize(read);
    return bytes;
}

TEST_F(RedirectedOutput, AFileGetsTheLinesBytesAtOnce) {
    const fakes::ScratchFolder folder("console");
    const std::wstring path = (folder / "output.txt").wstring();
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    Redirect(file);

    console_.Write(L"  Searching for device...\r\n\r\n");
    // Flushed: the bytes are in the file before anything else happens.
    EXPECT_EQ(ReadWhileOpen(path), "  Searching for device...\r\n\r\n");
    console_.Write(L"a\nb\tc\r");
    console_.Write(L"");
    EXPECT_EQ(ReadWhileOpen(path), "  Searching for device...\r\n\r\na\nb\tc\r");

    CloseHandle(file);
}

TEST_F(RedirectedOutput, APipeGetsEachWriteBeforeWriteReturns) {
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
    Redirect(writeEnd);

    const std::string lines[] = {"  Device interface ID: QCQMI0008 \r\n\r\n", "  IMEI:\t\t\t359072061234567\r\n"};
    for (const std::string& line : lines) {
        console_.Write(std::wstring(line.begin(), line.end()));
        DWORD waiting = 0;
        ASSERT_TRUE(PeekNamedPipe(readEnd, nullptr, 0, nullptr, &waiting, nullptr));
        ASSERT_EQ(waiting, line.size()) << "the write must not wait in a buffer";
        std::string bytes(waiting, '\0');
        DWORD read = 0;
        ASSERT_TRUE(ReadFile(readEnd, bytes.data(), waiting, &read, nullptr));
        EXPECT_EQ(bytes, line);
    }
    CloseHandle(writeEnd);
    CloseHandle(readEnd);
}

TEST_F(RedirectedOutput, CharactersBeyondAsciiGoOutInTheCodePage) {
    UINT codePage = GetConsoleOutputCP();
    if (codePage == 0) codePage = GetACP();
    if (codePage != 1252) GTEST_SKIP() << "the case is written for code page 1252, this is " << codePage;
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
    Redirect(writeEnd);

    console_.Write(L"Caf\u00e9 \u00ae\r\n");
    EXPECT_EQ(Drain(readEnd), "Caf\xe9 \xae\r\n");
    CloseHandle(writeEnd);
    CloseHandle(readEnd);
}

TEST_F(RedirectedOutput, ALineWithNoOutputIsDroppedAndTheNextOneStillGoesOut) {
    Redirect(INVALID_HANDLE_VALUE);
    console_.Write(L"nowhere to go\r\n");  // dropped quietly
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
    ASSERT_TRUE(SetStdHandle(STD_OUTPUT_HANDLE, writeEnd));
    console_.Write(L"next\r\n");
    EXPECT_EQ(Drain(readEnd), "next\r\n");
    CloseHandle(writeEnd);
    CloseHandle(readEnd);
}

}  // namespace
}  // namespace wexal::platform
