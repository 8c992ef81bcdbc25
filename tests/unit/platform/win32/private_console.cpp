// private_console PROGRAM [ARGUMENT...]: runs the program attached to a
// pseudo console of its own, whose input nobody ever writes, and returns its
// exit status.
//
// The key tests need a console, and a console that wine takes from a
// terminal also gets whatever the terminal sends: `script` at the end of its
// standard input sends an end-of-file character, which wine turns into a
// burst of key events in the middle of a test. A pseudo console reads only
// its own pipe, so the tests see their own events and nothing else, whatever
// the standard input of the test run is (at end of file, left open, or
// redirected). The program's standard output and error stay those of this
// process, so its report reaches the caller as plain text.
// The pseudo console came with Windows 10 1809; the project's Windows 7
// baseline does not declare it.
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0A00
#undef NTDDI_VERSION
#define NTDDI_VERSION 0x0A000006
#include <windows.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

// One argument as CommandLineToArgvW reads it back.
std::wstring Quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    quoted.append(2 * backslashes, L'\\');
    quoted.push_back(L'"');
    return quoted;
}

HANDLE Inheritable(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    HANDLE copy = nullptr;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
        !DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
        return nullptr;
    }
    return copy;
}

int Fail(const char* what) {
    std::fprintf(stderr, "private_console: %s failed (Windows error %lu)\n", what, GetLastError());
    return 125;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: private_console PROGRAM [ARGUMENT...]\n");
        return 125;
    }
    std::wstring commandLine;
    for (int i = 1; i < argc; ++i) commandLine += (i > 1 ? L" " : L"") + Quoted(argv[i]);

    HANDLE inputRead = nullptr, inputWrite = nullptr, outputRead = nullptr, outputWrite = nullptr;
    if (!CreatePipe(&inputRead, &inputWrite, nullptr, 0) || !CreatePipe(&outputRead, &outputWrite, nullptr, 0)) {
        return Fail("CreatePipe");
    }
    HPCON console = nullptr;
    if (FAILED(CreatePseudoConsole(COORD{120, 40}, inputRead, outputWrite, 0, &console))) {
        return Fail("CreatePseudoConsole");
    }
    // The program writes to our standard output and error when they are
    // files or pipes (ctest's case); a console handle of ours means nothing
    // in the program's console, and then what the pseudo console draws is
    // shown on ours instead. Otherwise the drawing is read only so the
    // console never blocks.
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    const bool onConsole = GetConsoleMode(output, &mode) != 0;
    std::thread drain([outputRead, output, onConsole] {
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(outputRead, buffer, sizeof buffer, &got, nullptr) && got > 0) {
            DWORD written = 0;
            if (onConsole) WriteFile(output, buffer, got, &written, nullptr);
        }
    });

    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<unsigned char> attributes(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &size) ||
        !UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, console, sizeof console, nullptr,
                                   nullptr)) {
        return Fail("UpdateProcThreadAttribute");
    }
    HANDLE nul = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                             nullptr);
    SetHandleInformation(nul, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    if (!onConsole) {
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = nul;
        startup.StartupInfo.hStdOutput = Inheritable(STD_OUTPUT_HANDLE);
        startup.StartupInfo.hStdError = Inheritable(STD_ERROR_HANDLE);
    }
    startup.lpAttributeList = list;
    // The tests skip outside a console of this kind.
    SetEnvironmentVariableW(L"WEXAL_PRIVATE_CONSOLE", L"1");

    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, EXTENDED_STARTUPINFO_PRESENT, nullptr,
                        nullptr, &startup.StartupInfo, &process)) {
        return Fail("CreateProcessW");
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 125;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    DeleteProcThreadAttributeList(list);

    // Closing the console ends its output pipe, and with it the drain.
    ClosePseudoConsole(console);
    CloseHandle(outputWrite);
    drain.join();
    CloseHandle(outputRead);
    CloseHandle(inputWrite);
    CloseHandle(inputRead);
    return static_cast<int>(status);
}
