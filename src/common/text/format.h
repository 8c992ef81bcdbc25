// Type-checked formatter with the meanings of the Windows wide printf family.
//
// Formats keep the Windows CRT meaning on every target: "%s" takes a wide
// string, "%S" an 8-bit string, "%d"/"%i" a signed 32-bit integer, "%u"/"%x"
// an unsigned 32-bit one, "%llu" a 64-bit one, "%f" a double. Arguments carry
// their type, so a conversion that does not fit its argument never reads the
// wrong thing: it prints nothing, the call reports failure, and the installed
// error handler is told (the unit tests turn that into a test failure).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace wexal::text {

class FormatArg {
public:
    enum class Kind : uint8_t { Int32, UInt32, Int64, UInt64, Double, Wide, Narrow };

    template <class T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
    FormatArg(T value) {  // NOLINT: implicit by design
        if constexpr (sizeof(T) <= 4) {
            if constexpr (std::is_signed_v<T>) {
                kind_ = Kind::Int32;
                i_ = static_cast<int32_t>(value);
            } else {
                kind_ = Kind::UInt32;
                u_ = static_cast<uint32_t>(value);
            }
        } else if constexpr (std::is_signed_v<T>) {
            kind_ = Kind::Int64;
            i_ = static_cast<int64_t>(value);
        } else {
            kind_ = Kind::UInt64;
            u_ = static_cast<uint64_t>(value);
        }
    }
    template <class T, std::enable_if_t<std::is_enum_v<T>, int> = 0>
    FormatArg(T value) : FormatArg(static_cast<std::underlying_type_t<T>>(value)) {}  // NOLINT
    FormatArg(double value) : kind_(Kind::Double), d_(value) {}                       // NOLINT
    FormatArg(float value) : kind_(Kind::Double), d_(value) {}                        // NOLINT
    FormatArg(const wchar_t* value) : kind_(Kind::Wide), w_(value) {}                 // NOLINT
    FormatArg(const std::wstring& value) : kind_(Kind::Wide), w_(value.c_str()) {}    // NOLINT
    FormatArg(const char* value) : kind_(Kind::Narrow), n_(value) {}                  // NOLINT
    FormatArg(const std::string& value) : kind_(Kind::Narrow), n_(value.c_str()) {}   // NOLINT
    // 8-bit modem buffers are unsigned char arrays in some records.
    FormatArg(const unsigned char* value)  // NOLINT
        : kind_(Kind::Narrow), n_(reinterpret_cast<const char*>(value)) {}

    Kind kind() const { return kind_; }
    int64_t AsSigned() const { return i_; }
    uint64_t AsUnsigned() const { return u_; }
    double AsDouble() const { return d_; }
    const wchar_t* AsWide() const { return w_; }
    const char* AsNarrow() const { return n_; }

private:
    Kind kind_;
    union {
        int64_t i_;
        uint64_t u_;
        double d_;
        const wchar_t* w_;
        const char* n_;
    };
};

enum class FormatStatus { Ok, Truncated, BadFormat };

// Formats into buffer[0..capacity-1] and always terminates it (capacity > 0).
// Text beyond capacity-1 characters is cut; the status then says Truncated.
// *length receives the number of characters stored (without the terminator).
FormatStatus FormatToBuffer(wchar_t* buffer, size_t capacity, size_t* length, const wchar_t* format,
                            const FormatArg* args, size_t count);

class AnsiLine;
// Formats onto the end of the line, by the same rules and cut as
// FormatToBuffer (the line's own limit, in wide characters).
FormatStatus FormatInto(AnsiLine& line, const wchar_t* format, const FormatArg* args, size_t count);

// Whole result, no cut. A bad conversion leaves its place empty.
std::wstring FormatToString(const wchar_t* format, const FormatArg* args, size_t count);

// Called once per bad conversion or argument mismatch with the format and a reason.
using FormatErrorHandler = void (*)(const wchar_t* format, const char* reason);
void SetFormatErrorHandler(FormatErrorHandler handler);

template <class... A>
std::wstring Format(const wchar_t* format, const A&... args) {
    if constexpr (sizeof...(A) == 0) {
        return FormatToString(format, nullptr, 0);
    } else {
        const FormatArg list[] = {FormatArg(args)...};
        return FormatToString(format, list, sizeof...(A));
    }
}

// Report lines are built in a buffer of 255 wide characters, terminator
// included: a formatted line holds at most 254 characters and is cut there.
constexpr size_t kLineBufferSize = 255;

template <class... A>
std::wstring FormatLine(const wchar_t* format, const A&... args) {
    wchar_t buffer[kLineBufferSize];
    size_t length = 0;
    if constexpr (sizeof...(A) == 0) {
        FormatToBuffer(buffer, kLineBufferSize, &length, format, nullptr, 0);
    } else {
        const FormatArg list[] = {FormatArg(args)...};
        FormatToBuffer(buffer, kLineBufferSize, &length, format, list, sizeof...(A));
    }
    return std::wstring(buffer, length);
}

}  // namespace wexal::text
