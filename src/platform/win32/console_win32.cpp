#include <windows.h>
#include <conio.h>

#include <string>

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

bool SystemConsole::KeyPending() {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    if (in == nullptr || in == INVALID_HANDLE_VALUE) return false;
    DWORD mode = 0;
    if (GetFileType(in) != FILE_TYPE_CHAR || !GetConsoleMode(in, &mode)) return false;
    // _kbhit looks at the console's input without taking the key.
    return _kbhit() != 0;
}

}  // namespace wexal::platform
