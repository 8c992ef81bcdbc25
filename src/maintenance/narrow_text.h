// The 8-bit text the modem library exchanges. Characters 0-255 keep their
// code as the byte; a character without a single-byte form becomes '?', as
// the ANSI conversion substitutes it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wexal::maintenance {

inline std::string ToAnsiBytes(std::wstring_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (wchar_t character : text) {
        const auto code = static_cast<uint32_t>(character);
        bytes.push_back(code <= 0xFF ? static_cast<char>(code) : '?');
    }
    return bytes;
}

// Reads at most `capacity` bytes up to the first NUL, so a buffer the
// library filled to its end without a terminator is never overrun.
inline std::wstring FromAnsiBuffer(const char* buffer, size_t capacity) {
    std::wstring text;
    for (size_t index = 0; index < capacity && buffer[index] != '\0'; ++index) {
        text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(buffer[index])));
    }
    return text;
}

}  // namespace wexal::maintenance
