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

// The wall clock runs at the monotonic clock's rate (a correction slews both
// alike), so while the wall clock's second lasts its milliseconds follow from
// the counter: a log line reads one clock, not two. The wall clock itself is
// read again at the start of every second, so a step of it shows from then on.
bool SystemClock::LocalNowAndCounter(LocalTime* local, int64_t* ticks, bool* counted) {
    constexpr int64_t kSecond = 1000000000LL;
    struct WallSecond {
        int64_t start = 0;  // the counter when the second began
        int64_t end = 0;    // and when it ends; 0 while unknown
        time_t second = -1;
        LocalTime local;
    };
    thread_local WallSecond current;
    timespec monotonic{};
    *counted = clock_gettime(CLOCK_MONOTONIC, &monotonic) == 0;
    const int64_t now = *counted ? static_cast<int64_t>(monotonic.tv_sec) * kSecond + monotonic.tv_nsec : 0;
    if (!*counted || now < current.start || now >= current.end) {
        timespec wall{};
        current.end = 0;
        if (clock_gettime(CLOCK_REALTIME, &wall) != 0) return false;
        if (wall.tv_sec != current.second) {
            if (!ToLocalTime(wall.tv_sec, &current.local)) return false;
            current.second = wall.tv_sec;
        }
        if (!*counted) {
            *local = current.local;
            local->millisecond = static_cast<int>(wall.tv_nsec / 1000000);
            return true;
        }
        current.start = now - wall.tv_nsec;
        current.end = current.start + kSecond;
    }
    *ticks = now;
    *local = current.local;
    local->millisecond = static_cast<int>((now - current.start) / 1000000);
    return true;
}

uint32_t SystemClock::CurrentThreadId() { return static_cast<uint32_t>(syscall(SYS_gettid)); }

uint32_t SystemClock::CurrentProcessId() { return static_cast<uint32_t>(getpid()); }

}  // namespace wexal::platform
