// Walking wide text by characters: on Windows wchar_t holds UTF-16, so a
// surrogate pair is one character; on Linux each wchar_t is one already. A
// surrogate that is not part of a pair comes through as it stands.
#pragma once

#include <string_view>

namespace wexal::text {

inline bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

template <class Visit>
void ForEachCodePoint(std::wstring_view text, Visit visit) {
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = static_cast<char32_t>(text[i]);
        if constexpr (sizeof(wchar_t) == 2) {
            c &= 0xFFFF;
            if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1] & 0xFFFF)) {
                c = 0x10000 + ((c - 0xD800) << 10) + ((text[i + 1] & 0xFFFF) - 0xDC00);
                ++i;
            }
        }
        visit(c);
    }
}

}  // namespace wexal::text
