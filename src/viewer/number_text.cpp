/*
 * Turns report text into checked int32 values and strips surrounding whitespace; ParseInt32 does
 * not call Trimmed, so padded digits are refused.
 */
#include "viewer/number_text.h"

namespace wexal::viewer {

bool ParseInt32(std::string_view text, int32_t* value) {
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) text.remove_prefix(1);
    // Ten digits reach at most 9999999999, so the int64 sum cannot overflow; an eleventh digit is
    // refused even after leading zeros.
    if (text.empty() || text.size() > 10) return false;
    int64_t number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + (c - '0');
    }
    if (negative) number = -number;
    if (number < INT32_MIN || number > INT32_MAX) return false;
    *value = static_cast<int32_t>(number);
    return true;
}

std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n";
    const size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

}  // namespace wexal::viewer
