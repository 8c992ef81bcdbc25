// A code page whose 8-bit text is UTF-8, so a character may take more than
// one byte: tests see whether text went through the code page at all, and
// whether its byte count (not its character count) was checked.
#pragma once

#include <cstdint>
#include <string>

#include "platform/code_page.h"

namespace wexal::maintenance::testing {

class Utf8CodePage : public platform::CodePage {
public:
    long ToAnsi(const wchar_t* text, size_t length, char* out, size_t capacity) override {
        std::string bytes;
        for (size_t i = 0; i < length; ++i) {
            const auto code = static_cast<uint32_t>(text[i]);
            if (code < 0x80) {
                bytes.push_back(static_cast<char>(code));
            } else if (code < 0x800) {
                bytes.push_back(static_cast<char>(0xC0 | (code >> 6)));
                bytes.push_back(static_cast<char>(0x80 | (code & 0x3F)));
            } else {
                bytes.push_back(static_cast<char>(0xE0 | ((code >> 12) & 0x0F)));
                bytes.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
                bytes.push_back(static_cast<char>(0x80 | (code & 0x3F)));
            }
        }
        if (bytes.size() > capacity) return -1;
        bytes.copy(out, bytes.size());
        return static_cast<long>(bytes.size());
    }

    // Two- and three-byte sequences only; anything else fails.
    bool FromAnsi(const char* text, std::wstring* out) override {
        out->clear();
        for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p != 0;) {
            if (*p < 0x80) {
                out->push_back(*p++);
            } else if ((*p & 0xE0) == 0xC0 && (p[1] & 0xC0) == 0x80) {
                out->push_back(static_cast<wchar_t>(((p[0] & 0x1F) << 6) | (p[1] & 0x3F)));
                p += 2;
            } else if ((*p & 0xF0) == 0xE0 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
                out->push_back(static_cast<wchar_t>(((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F)));
                p += 3;
            } else {
                return false;
            }
        }
        return true;
    }
};

}  // namespace wexal::maintenance::testing
