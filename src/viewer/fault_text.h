// How the readers describe what they found where a file breaks their rules.
#pragma once

#include <string>
#include <string_view>

namespace wexal::viewer {

// ", found 'x'", ", found the byte 0x01", or ", but the file ends here".
inline std::string FoundAt(std::string_view bytes, size_t at) {
    if (at >= bytes.size()) return ", but the file ends here";
    const char c = bytes[at];
    if (c >= 0x21 && c <= 0x7E) return std::string(", found '") + c + "'";
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(c);
    std::string text = ", found the byte 0x";
    text += kHex[byte >> 4];
    text += kHex[byte & 0xF];
    return text;
}

}  // namespace wexal::viewer
