// The operating system's console, clock and files: one declaration, with
// the implementation chosen per target (src/platform/posix/ or win32/).
#pragma once

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"

namespace wexal::platform {

class SystemConsole : public Console {
public:
    SystemConsole();
    void Write(std::wstring_view text) override;
    bool KeyPending() override;
#ifndef _WIN32
    void PrepareKeyTests() override;  // a Linux terminal echoes keys until told not to
#endif
};

class SystemClock : public Clock {
public:
    void Sleep(uint32_t milliseconds) override;
#ifndef _WIN32
    void SleepMicroseconds(uint32_t microseconds) override;  // Windows sleeps in whole milliseconds
#endif
    int64_t Now() override;
    bool ToLocalTime(int64_t calendarTime, LocalTime* out) override;
    bool LocalNow(LocalTime* out) override;
    uint64_t TickCount64() override;
    bool PerformanceCounter(int64_t* ticks) override;
    int64_t PerformanceFrequency() override;
#ifndef _WIN32
    bool LocalNowAndCounter(LocalTime* local, int64_t* ticks, bool* counted) override;  // one clock read a line
#endif
    uint32_t CurrentThreadId() override;
    uint32_t CurrentProcessId() override;
};

class SystemFiles : public Files {
public:
    std::unique_ptr<InputFile> OpenInputFile(const std::wstring& path) override;
    std::unique_ptr<OutputFile> CreateOutputFile(const std::wstring& path) override;
};

}  // namespace wexal::platform
