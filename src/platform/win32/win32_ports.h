// The Windows implementations of the front end's ports.
#pragma once

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"

namespace wexal::platform {

class Win32Console : public Console {
public:
    void Write(std::wstring_view text) override;
    bool KeyPending() override;
};

class Win32Clock : public Clock {
public:
    // Inside this class the name Sleep finds this member before the Windows function, so a call
    // meant for the system has to be written ::Sleep; unqualified, it would call this member
    // again.
    void Sleep(uint32_t milliseconds) override;
    int64_t Now() override;
    bool ToLocalTime(int64_t calendarTime, LocalTime* out) override;
    bool LocalNow(LocalTime* out) override;
    uint64_t TickCount64() override;
    bool PerformanceCounter(int64_t* ticks) override;
    int64_t PerformanceFrequency() override;
    uint32_t CurrentThreadId() override;
    uint32_t CurrentProcessId() override;
};

class Win32Files : public Files {
public:
    bool ReadAllBytes(const std::wstring& path, std::string* bytes) override;
    // The returned unique_ptr hands the file object to the caller, whose destroying of it ends its
    // life.
    std::unique_ptr<OutputFile> CreateOutputFile(const std::wstring& path) override;
};

}  // namespace wexal::platform
