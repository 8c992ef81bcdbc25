#include "common/toolbox/tbd_dates.h"

#include "common/text/format.h"

namespace tbd {
namespace {

const wchar_t* const kMonths[] = {L"January", L"February", L"March",     L"April",   L"May",      L"June",
                                  L"July",    L"August",   L"September", L"October", L"November", L"December"};
const wchar_t* const kDays[] = {L"Sunday", L"Monday", L"Tuesday", L"Wednesday", L"Thursday", L"Friday", L"Saturday"};

bool InRange(const wexal::platform::LocalTime& time) {
    return time.month >= 1 && time.month <= 12 && time.day >= 1 && time.day <= 31 && time.year >= 1;
}

// 0 = Sunday, for the Gregorian calendar.
int DayOfWeek(int year, int month, int day) {
    static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 3) year -= 1;
    return (year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7;
}

}  // namespace

bool ShortDate(const wexal::platform::LocalTime& time, wchar_t* buffer, size_t capacity) {
    if (!InRange(time) || capacity < 7) return false;
    const wchar_t* month = kMonths[time.month - 1];
    buffer[0] = month[0];
    buffer[1] = month[1];
    buffer[2] = month[2];
    buffer[3] = L'-';
    buffer[4] = static_cast<wchar_t>(L'0' + time.day / 10);
    buffer[5] = static_cast<wchar_t>(L'0' + time.day % 10);
    buffer[6] = 0;
    return true;
}

std::wstring LongDate(const wexal::platform::LocalTime& time) {
    if (!InRange(time)) return std::wstring();
    return wexal::text::Format(L"%s, %s %d, %d", kDays[DayOfWeek(time.year, time.month, time.day)],
                               kMonths[time.month - 1], static_cast<int32_t>(time.day),
                               static_cast<int32_t>(time.year));
}

}  // namespace tbd
