// Decimal conversions with the C run time's meanings.
#pragma once

#include <cstdint>
#include <string_view>

namespace wexal::text {

// _wtoi: leading white space and one sign accepted, reading stops at the
// first non-digit, no digits give 0; a value beyond int32 saturates.
int32_t WToI(std::wstring_view text);

// The same reading, but false when the text holds no digits or the number
// does not fit in int32.
bool ParseLeadingInt32(std::wstring_view text, int32_t* value);

}  // namespace wexal::text
