// 8-bit text: the modem library's strings in the system's ANSI code page,
// and the report file's one byte per character. Without a code page (tests,
// or a run that has none) characters 0-255 keep their code as the byte and
// any other character becomes '?', as the ANSI conversion substitutes it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/code_page.h"

namespace wexal::text {

// At most `capacity` bytes; false when the text does not fit or cannot be
// converted.
// One byte per character: codes 0-255 keep their value, any other
// character becomes '?'.
inline std::string ToByteText(std::wstring_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (wchar_t character : text) {
        const auto code = static_cast<uint32_t>(character);
        bytes.push_back(code <= 0xFF ? static_cast<char>(code) : '?');
    }
    return bytes;
}

inline bool ToAnsiBytes(std::wstring_view text, platform::CodePage* codePage, size_t capacity, std::string* bytes) {
    bytes->clear();
    if (codePage != nullptr) {
        std::string encoded(capacity, '\0');
        const long count = text.empty() ? 0 : codePage->ToAnsi(text.data(), text.size(), encoded.data(), capacity);
        if (count < 0 || static_cast<size_t>(count) > capacity) return false;
        encoded.resize(static_cast<size_t>(count));
        *bytes = std::move(encoded);
        return true;
    }
    if (text.size() > capacity) return false;
    *bytes = ToByteText(text);
    return true;
}

// Reads at most `capacity` bytes up to the first NUL, so a buffer the
// library filled to its end without a terminator is never overrun.
inline std::wstring FromAnsiBuffer(const char* buffer, size_t capacity, platform::CodePage* codePage) {
    std::string bytes;
    for (size_t index = 0; index < capacity && buffer[index] != '\0'; ++index) bytes.push_back(buffer[index]);
    std::wstring text;
    if (codePage != nullptr && codePage->FromAnsi(bytes.c_str(), &text)) return text;
    text.clear();
    for (char byte : bytes) text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(byte)));
    return text;
}

}  // namespace wexal::text
