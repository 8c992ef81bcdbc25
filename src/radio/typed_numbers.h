// Numbers the user typed for the antenna and SAR settings, after IsAllDigits
// has passed them: an empty value holds no number, and a value beyond the
// signed 32-bit integer the decimal conversion gives cannot be converted;
// both are turned down the way a non-digit is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace wexal::platform {
class Console;
}

namespace wexal::radio {

// Largest number a value may hold.
constexpr uint32_t kLargestTypedNumber = 2147483647;

// Converts the first `count` values into `numbers`. On the first empty value
// or one above kLargestTypedNumber writes "  Error: invalid input" to the
// console, traces it and returns false.
bool ConvertTypedNumbers(platform::Console& console, const std::wstring* values, size_t count, uint32_t* numbers);

// "  Error: Value(s) out of range, refer to usage table for value ranges" and
// the trace "User input value out of range, exiting <operation>".
void RejectOutOfRange(platform::Console& console, const wchar_t* operation);

}  // namespace wexal::radio
