#include <windows.h>

#include <string>
#include <vector>

#include "platform/system_ports.h"

namespace wexal::platform {

SystemConsole::SystemConsole() = default;

void SystemConsole::Write(std::wstring_view text) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == nullptr || out == INVALID_HANDLE_VALUE || text.empty()) return;
    DWORD mode = 0;
    if (GetConsoleMode(out, &mode)) {
        // A real console takes the wide text as it is.
        DWORD written = 0;
        WriteConsoleW(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    // Redirected to a file or pipe: the bytes of the console's code page,
    // exactly as the lines hold them (no line-end translation), written
    // straight through so nothing is left in a buffer.
    UINT codePage = GetConsoleOutputCP();
    if (codePage == 0) codePage = GetACP();
    const int size = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    if (size <= 0) return;
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                        nullptr);
    DWORD written = 0;
    WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

namespace {

// The console's own input buffer: standard input may be redirected
// (`WEXAL.exe -rs 10 < nul`) while an operator still sits at the console.
// Opened for each test, which the loops make once a second at most, so a
// console attached or freed meanwhile counts. Without a console there is no
// input buffer and so no key.
class ConsoleInput {
public:
    ConsoleInput()
        : handle_(CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr)) {}
    ~ConsoleInput() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    ConsoleInput(const ConsoleInput&) = delete;
    ConsoleInput& operator=(const ConsoleInput&) = delete;
    HANDLE handle() const { return handle_; }

private:
    HANDLE handle_;
};

// A key press as _kbhit counts one: a key going down that is not a shift,
// control, alt, Windows or lock key on its own.
bool IsKeyPress(const INPUT_RECORD& record) {
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) return false;
    if (record.Event.KeyEvent.uChar.UnicodeChar != 0) return true;
    switch (record.Event.KeyEvent.wVirtualKeyCode) {
    case VK_SHIFT: case VK_CONTROL: case VK_MENU: case VK_LWIN: case VK_RWIN:
    case VK_CAPITAL: case VK_NUMLOCK: case VK_SCROLL:
        return false;
    default:
        return true;
    }
}

}  // namespace

bool SystemConsole::KeyPending() {
    const ConsoleInput console;
    const HANDLE input = console.handle();
    DWORD mode = 0;
    if (input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode)) return false;
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(input, &waiting) || waiting == 0) return false;
    // Peeked, never read: the key stays for the later loops of the run.
    std::vector<INPUT_RECORD> records(waiting);
    DWORD peeked = 0;
    if (!PeekConsoleInputW(input, records.data(), waiting, &peeked)) return false;
    for (DWORD i = 0; i < peeked; ++i) {
        if (IsKeyPress(records[i])) return true;
    }
    return false;
}

}  // namespace wexal::platform
