#include "radio/typed_numbers.h"

#include "common/toolbox/toolboxdebug.h"
#include "platform/console.h"

namespace wexal::radio {
namespace {

bool ToTypedNumber(const std::wstring& digits, uint32_t* number) {
    if (digits.empty()) return false;
    uint64_t value = 0;
    for (wchar_t c : digits) {
        if (c < L'0' || c > L'9') return false;
        value = value * 10 + static_cast<uint64_t>(c - L'0');
        if (value > kLargestTypedNumber) return false;
    }
    *number = static_cast<uint32_t>(value);
    return true;
}

}  // namespace

bool ConvertTypedNumbers(platform::Console& console, const std::wstring* values, size_t count, uint32_t* numbers) {
    for (size_t i = 0; i < count; ++i) {
        if (!ToTypedNumber(values[i], &numbers[i])) {
            console.Write(L"  Error: invalid input");
            TbdTrace(TBDCT_ALWAYS, TBDML_ERROR, L"User input invalid");
            return false;
        }
    }
    return true;
}

void RejectOutOfRange(platform::Console& console, const wchar_t* operation) {
    console.Write(L"  Error: Value(s) out of range, refer to usage table for value ranges");
    TbdTrace(TBDCT_ALWAYS, TBDML_ERROR, L"User input value out of range, exiting %s", operation);
}

}  // namespace wexal::radio
