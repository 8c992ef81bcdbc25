#include <windows.h>

#include <ctime>

#include "platform/calendar_fields.h"
#include "platform/system_ports.h"

namespace wexal::platform {

void SystemClock::Sleep(uint32_t milliseconds) { ::Sleep(milliseconds); }

int64_t SystemClock::Now() { return static_cast<int64_t>(_time64(nullptr)); }

bool SystemClock::ToLocalTime(int64_t calendarTime, LocalTime* out) {
    __time64_t t = calendarTime;
    tm local{};
    if (_localtime64_s(&local, &t) != 0) return false;
    *out = LocalTimeFromTm(local);
    return true;
}

bool SystemClock::LocalNow(LocalTime* out) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    out->year = now.wYear;
    out->month = now.wMonth;
    out->day = now.wDay;
    out->hour = now.wHour;
    out->minute = now.wMinute;
    out->second = now.wSecond;
    out->millisecond = now.wMilliseconds;
    return true;
}

uint64_t SystemClock::TickCount64() { return GetTickCount64(); }

bool SystemClock::PerformanceCounter(int64_t* ticks) {
    LARGE_INTEGER value;
    if (!QueryPerformanceCounter(&value)) return false;
    *ticks = value.QuadPart;
    return true;
}

int64_t SystemClock::PerformanceFrequency() {
    LARGE_INTEGER value;
    return QueryPerformanceFrequency(&value) ? value.QuadPart : 0;
}

uint32_t SystemClock::CurrentThreadId() { return GetCurrentThreadId(); }

uint32_t SystemClock::CurrentProcessId() { return GetCurrentProcessId(); }

}  // namespace wexal::platform
