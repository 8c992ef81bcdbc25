#include <pthread.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include "platform/calendar_fields.h"
#include "platform/system_ports.h"

namespace wexal::platform {

void SystemClock::Sleep(uint32_t milliseconds) {
    timespec request{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&request, &request) != 0) {
    }
}

void SystemClock::SleepMicroseconds(uint32_t microseconds) {
    timespec request{static_cast<time_t>(microseconds / 1000000), static_cast<long>(microseconds % 1000000) * 1000L};
    while (nanosleep(&request, &request) != 0) {
    }
}

int64_t SystemClock::Now() { return static_cast<int64_t>(::time(nullptr)); }

bool SystemClock::ToLocalTime(int64_t calendarTime, LocalTime* out) {
    time_t t = static_cast<time_t>(calendarTime);
    tm local{};
    if (calendarTime < 0 || localtime_r(&t, &local) == nullptr) return false;
    *out = LocalTimeFromTm(local);
    return true;
}

bool SystemClock::LocalNow(LocalTime* out) {
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
    // Every log line asks for the local time; the conversion is the costly
    // part and only changes with the second, so each thread keeps the last one.
    thread_local time_t cachedSecond = -1;
    thread_local LocalTime cached;
    if (now.tv_sec != cachedSecond) {
        if (!ToLocalTime(now.tv_sec, &cached)) return false;
        cachedSecond = now.tv_sec;
    }
    *out = cached;
    out->millisecond = static_cast<int>(now.tv_nsec / 1000000);
    return true;
}

uint64_t SystemClock::TickCount64() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

bool SystemClock::PerformanceCounter(int64_t* ticks) {
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return false;
    *ticks = static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    return true;
}

int64_t SystemClock::PerformanceFrequency() { return 1000000000LL; }

uint32_t SystemClock::CurrentThreadId() { return static_cast<uint32_t>(syscall(SYS_gettid)); }

uint32_t SystemClock::CurrentProcessId() { return static_cast<uint32_t>(getpid()); }

}  // namespace wexal::platform
