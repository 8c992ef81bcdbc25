// Building and reading registry values in the form the registry stores them:
// strings as UTF-16LE with a terminating NUL, numbers little-endian.
#pragma once

#include <cstdint>
#include <string>

#include "platform/registry.h"

namespace wexal::platform {

inline RegistryValue MakeDwordValue(uint32_t number) {
    RegistryValue value;
    value.type = RegistryType::Dword;
    for (int shift = 0; shift < 32; shift += 8) value.data.push_back(static_cast<uint8_t>(number >> shift));
    return value;
}

inline RegistryValue MakeStringValue(const std::wstring& text, RegistryType type = RegistryType::String) {
    RegistryValue value;
    value.type = type;
    for (wchar_t character : text) {
        // Characters beyond the basic plane become a surrogate pair, as on Windows.
        uint32_t code = static_cast<uint32_t>(character);
        auto put = [&value](uint32_t unit) {
            value.data.push_back(static_cast<uint8_t>(unit & 0xFF));
            value.data.push_back(static_cast<uint8_t>((unit >> 8) & 0xFF));
        };
        if (code > 0xFFFF && code <= 0x10FFFF) {
            code -= 0x10000;
            put(0xD800 + (code >> 10));
            put(0xDC00 + (code & 0x3FF));
        } else {
            put(code & 0xFFFF);
        }
    }
    value.data.push_back(0);
    value.data.push_back(0);
    return value;
}

// A 4-byte number; false for any other type or size.
inline bool ReadDwordValue(const RegistryValue& value, uint32_t* number) {
    if (value.type != RegistryType::Dword || value.data.size() != 4) return false;
    *number = static_cast<uint32_t>(value.data[0]) | (static_cast<uint32_t>(value.data[1]) << 8) |
              (static_cast<uint32_t>(value.data[2]) << 16) | (static_cast<uint32_t>(value.data[3]) << 24);
    return true;
}

// A string value up to its first NUL (a missing terminator is tolerated);
// false for a value that is not a string type.
inline bool ReadStringValue(const RegistryValue& value, std::wstring* text) {
    if (value.type != RegistryType::String && value.type != RegistryType::ExpandString) return false;
    text->clear();
    for (size_t index = 0; index + 1 < value.data.size(); index += 2) {
        uint32_t unit = static_cast<uint32_t>(value.data[index]) | (static_cast<uint32_t>(value.data[index + 1]) << 8);
        if (unit == 0) break;
        if (sizeof(wchar_t) == 4 && unit >= 0xD800 && unit < 0xDC00 && index + 3 < value.data.size()) {
            uint32_t low = static_cast<uint32_t>(value.data[index + 2]) |
                           (static_cast<uint32_t>(value.data[index + 3]) << 8);
            if (low >= 0xDC00 && low < 0xE000) {
                text->push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
                index += 2;
                continue;
            }
        }
        text->push_back(static_cast<wchar_t>(unit));
    }
    return true;
}

}  // namespace wexal::platform
