// Code page port: the system's 8-bit ("ANSI") text encoding.
#pragma once

#include <cstddef>
#include <string>

namespace wexal::platform {

class CodePage {
public:
    virtual ~CodePage() = default;
    // Encodes the wide text into out (capacity bytes, no terminator written).
    // A character without a mapping becomes the code page's default
    // character. Returns the byte count, or -1 when the conversion fails or
    // does not fit.
    virtual long ToAnsi(const wchar_t* text, size_t length, char* out, size_t capacity) = 0;
    // Decodes 8-bit text; false when it cannot be converted.
    virtual bool FromAnsi(const char* text, std::wstring* out) = 0;
    // True when every character below 128 encodes as the byte of its value,
    // whatever stands around it, and never fails: such text may be copied
    // instead of converted. The system code pages all keep ASCII.
    virtual bool KeepsAscii() const { return false; }
};

}  // namespace wexal::platform
