#include "common/text/number.h"

#include <climits>

namespace wexal::text {
namespace {
bool IsSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

// Returns false when no digit was read; *overflow when the value left int32.
bool Read(std::wstring_view text, int64_t* value, bool* overflow) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    int64_t magnitude = 0;
    bool digits = false;
    *overflow = false;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        digits = true;
        if (!*overflow) {
            magnitude = magnitude * 10 + (text[i] - L'0');
            if (magnitude > static_cast<int64_t>(INT32_MAX) + 1) *overflow = true;
        }
    }
    if (!negative && magnitude > INT32_MAX) *overflow = true;
    *value = negative ? -magnitude : magnitude;
    return digits;
}
}  // namespace

int32_t WToI(std::wstring_view text) {
    int64_t value = 0;
    bool overflow = false;
    bool negative = false;
    for (wchar_t c : text) {
        if (IsSpace(c)) continue;
        negative = c == L'-';
        break;
    }
    if (!Read(text, &value, &overflow)) return 0;
    if (overflow) return negative ? INT32_MIN : INT32_MAX;
    return static_cast<int32_t>(value);
}

bool ParseLeadingInt32(std::wstring_view text, int32_t* value) {
    int64_t parsed = 0;
    bool overflow = false;
    if (!Read(text, &parsed, &overflow) || overflow) return false;
    *value = static_cast<int32_t>(parsed);
    return true;
}

}  // namespace wexal::text
