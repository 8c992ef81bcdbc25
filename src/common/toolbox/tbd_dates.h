// Dates in the English (United States) forms the log has always used,
// whatever the machine's own language.
#pragma once

#include <cstddef>
#include <string>

#include "platform/clock.h"

namespace tbd {

// "Jul-04" into buffer (capacity wide characters); false when it does not fit
// or the month is out of range.
bool ShortDate(const wexal::platform::LocalTime& time, wchar_t* buffer, size_t capacity);
// "Friday, July 4, 2025"; empty when the date is out of range.
std::wstring LongDate(const wexal::platform::LocalTime& time);

}  // namespace tbd
