#include "common/text/format.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "common/text/ansi_line.h"
#include "common/text/narrow_decoding.h"

namespace wexal::text {
namespace {

std::atomic<FormatErrorHandler> g_errorHandler{nullptr};

void ReportError(const wchar_t* format, const char* reason) {
    if (FormatErrorHandler handler = g_errorHandler.load(std::memory_order_acquire)) {
        handler(format, reason);
    }
}

// Fixed-capacity writer: never writes past capacity-1 and remembers a cut.
class Writer {
public:
    Writer(wchar_t* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) {}
    void Put(wchar_t c) {
        if (length_ + 1 < capacity_) {
            buffer_[length_++] = c;
        } else {
            truncated_ = true;
        }
    }
    void Append(const wchar_t* text, size_t n) {
        if (n == 0) return;
        const size_t room = capacity_ > length_ + 1 ? capacity_ - 1 - length_ : 0;
        if (n > room) {
            n = room;
            truncated_ = true;
        }
        std::memcpy(buffer_ + length_, text, n * sizeof(wchar_t));
        length_ += n;
    }
    const wchar_t* AppendUntil(const wchar_t* text, wchar_t stop) {
        const wchar_t* end = text;
        while (*end != 0 && *end != stop) ++end;
        Append(text, static_cast<size_t>(end - text));
        return end;
    }
    void AppendAscii(const char* text, size_t n) {
        const size_t room = capacity_ > length_ + 1 ? capacity_ - 1 - length_ : 0;
        if (n > room) {
            n = room;
            truncated_ = true;
        }
        for (size_t i = 0; i < n; ++i) buffer_[length_ + i] = static_cast<wchar_t>(text[i]);
        length_ += n;
    }
    void Repeat(wchar_t c, size_t n) {
        for (size_t i = 0; i < n; ++i) Put(c);
    }
    void Finish() {
        if (capacity_ > 0) buffer_[length_] = L'\0';
    }
    size_t length() const { return length_; }
    bool truncated() const { return truncated_; }

private:
    wchar_t* buffer_;
    size_t capacity_;
    size_t length_ = 0;
    bool truncated_ = false;
};

struct Conversion {
    bool left = false;
    bool zero = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    int width = 0;
    int precision = -1;
    enum class Length { None, Short, Char, Long, LongLong, Int64, Wide } length = Length::None;
    wchar_t conversion = 0;
};

// Pads the body (already in digits/prefix form) to the width. An integer's
// precision turns off the zero fill; a floating value's does not. The prefix
// is ASCII.
template <class Out, class Char>
void Emit(Out& out, const Conversion& conv, const char* prefix, const Char* body, size_t bodyLength, bool numeric) {
    const size_t prefixLength = prefix ? std::strlen(prefix) : 0;
    const size_t total = prefixLength + bodyLength;
    const size_t pad = conv.width > 0 && static_cast<size_t>(conv.width) > total ? conv.width - total : 0;
    const bool integer = conv.conversion != L'f' && conv.conversion != L'F' && conv.conversion != L'e' &&
                         conv.conversion != L'E' && conv.conversion != L'g' && conv.conversion != L'G';
    const bool zeroFill = numeric && conv.zero && !conv.left && !(integer && conv.precision >= 0);
    if (!conv.left && !zeroFill) out.Repeat(L' ', pad);
    if (prefixLength != 0) out.AppendAscii(prefix, prefixLength);
    if (zeroFill) out.Repeat(L'0', pad);
    if constexpr (sizeof(Char) == 1) {
        out.AppendAscii(body, bodyLength);
    } else {
        out.Append(body, bodyLength);
    }
    if (conv.left) out.Repeat(L' ', pad);
}

template <class Out>
void EmitInteger(Out& out, const Conversion& conv, uint64_t magnitude, bool negative) {
    // Digits are written from the end, so they come out in reading order.
    char digits[72];
    char* const end = digits + sizeof digits;
    char* first = end;
    unsigned base = 10;
    bool upper = false;
    switch (conv.conversion) {
        case L'x': base = 16; break;
        case L'X': base = 16; upper = true; break;
        case L'o': base = 8; break;
        default: break;
    }
    if (base == 10) {
        while (magnitude != 0) {
            *--first = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        }
    } else {
        const char* alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
        const unsigned shift = base == 16 ? 4 : 3;
        while (magnitude != 0) {
            *--first = alphabet[magnitude & (base - 1)];
            magnitude >>= shift;
        }
    }
    // Precision is the minimum digit count; precision 0 with value 0 prints nothing.
    const size_t minDigits = conv.precision >= 0 ? static_cast<size_t>(conv.precision) : 1;
    while (static_cast<size_t>(end - first) < minDigits && end - first < 64) *--first = '0';
    const size_t n = static_cast<size_t>(end - first);
    if (conv.width == 0 && !conv.plus && !conv.space && !conv.alternate) {
        // The common plain conversion: no padding, at most a sign.
        if (negative) *--first = '-';
        out.AppendAscii(first, static_cast<size_t>(end - first));
        return;
    }
    const char* prefix = "";
    if (negative) {
        prefix = "-";
    } else if (conv.conversion == L'd' || conv.conversion == L'i') {
        if (conv.plus) prefix = "+";
        else if (conv.space) prefix = " ";
    } else if (conv.alternate && n > 0 && !(n == 1 && first[0] == '0')) {
        if (base == 16) prefix = upper ? "0X" : "0x";
        else if (base == 8 && first[0] != '0') prefix = "0";
    }
    Emit(out, conv, prefix, first, n, true);
}

template <class Out>
void EmitDouble(Out& out, const Conversion& conv, double value) {
    char pattern[16];
    char* p = pattern;
    *p++ = '%';
    if (conv.plus) *p++ = '+';
    if (conv.space) *p++ = ' ';
    if (conv.alternate) *p++ = '#';
    *p++ = '.';
    *p++ = '*';
    *p++ = static_cast<char>(conv.conversion);
    *p = '\0';
    char text[512];
    const int precision = conv.precision >= 0 ? (conv.precision > 100 ? 100 : conv.precision) : 6;
    int n = std::snprintf(text, sizeof text, pattern, precision, value);
    if (n < 0) n = 0;
    if (static_cast<size_t>(n) >= sizeof text) n = sizeof text - 1;
    text[n] = '\0';
    size_t start = 0;
    const char* prefix = "";
    if (text[0] == '-' || text[0] == '+' || text[0] == ' ') {
        prefix = text[0] == '-' ? "-" : (text[0] == '+' ? "+" : " ");
        start = 1;
    }
    const char* body = text + start;
    const size_t length = static_cast<size_t>(n) - start;
    if (std::any_of(body, body + length, [](char byte) { return static_cast<unsigned char>(byte) >= 0x80; })) {
        // A locale's own decimal point: each byte reads as the character of its value.
        wchar_t wide[512];
        for (size_t i = 0; i < length; ++i) wide[i] = static_cast<unsigned char>(body[i]);
        Emit(out, conv, prefix, wide, length, true);
        return;
    }
    Emit(out, conv, prefix, body, length, true);
}

template <class Out, class Char>
void EmitString(Out& out, const Conversion& conv, const Char* text) {
    static const char kNull[] = "(null)";
    size_t length = 0;
    if (text == nullptr) {
        length = sizeof kNull - 1;
        if (conv.precision >= 0 && static_cast<size_t>(conv.precision) < length) length = conv.precision;
        Emit(out, conv, nullptr, kNull, length, false);
        return;
    }
    if constexpr (sizeof(Char) != 1) {
        if (conv.width == 0 && conv.precision < 0) {
            // Nothing to pad or cut: scanned and copied in one pass.
            out.AppendUntil(text, L'\0');
            return;
        }
    }
    const size_t limit = conv.precision >= 0 ? static_cast<size_t>(conv.precision) : SIZE_MAX;
    while (length < limit && text[length] != 0) ++length;
    if constexpr (sizeof(Char) == 1) {
        // 8-bit text beyond ASCII reads as the run's ANSI code page reads it.
        const auto* bytes = reinterpret_cast<const unsigned char*>(text);
        if (std::any_of(bytes, bytes + length, [](unsigned char byte) { return byte >= 0x80; })) {
            const std::wstring decoded = DecodeNarrow(std::string_view(text, length));
            Conversion whole = conv;
            whole.precision = -1;
            EmitString(out, whole, decoded.c_str());
            return;
        }
    }
    const size_t pad = conv.width > 0 && static_cast<size_t>(conv.width) > length ? conv.width - length : 0;
    if (!conv.left && pad != 0) out.Repeat(L' ', pad);
    if constexpr (sizeof(Char) == 1) {
        // ASCII maps byte for byte onto the first 128 code points.
        out.AppendAscii(text, length);
    } else {
        out.Append(text, length);
    }
    if (conv.left && pad != 0) out.Repeat(L' ', pad);
}

bool IsInteger(FormatArg::Kind kind, bool wide64) {
    using K = FormatArg::Kind;
    if (wide64) return kind == K::Int64 || kind == K::UInt64;
    return kind == K::Int32 || kind == K::UInt32;
}

const wchar_t* ParseFlags(const wchar_t* f, Conversion* conv) {
    for (;; ++f) {
        if (*f == L'-') conv->left = true;
        else if (*f == L'0') conv->zero = true;
        else if (*f == L'+') conv->plus = true;
        else if (*f == L' ') conv->space = true;
        else if (*f == L'#') conv->alternate = true;
        else return f;
    }
}

// Digits as a count; an absurd one stops growing rather than overflowing.
const wchar_t* ParseCount(const wchar_t* f, int* value) {
    while (*f >= L'0' && *f <= L'9') {
        if (*value < 10000) *value = *value * 10 + (*f - L'0');
        ++f;
    }
    return f;
}

const wchar_t* ParseLength(const wchar_t* f, Conversion::Length* length) {
    using L = Conversion::Length;
    if (f[0] == L'l' && f[1] == L'l') {
        *length = L::LongLong;
        return f + 2;
    }
    if (f[0] == L'I' && f[1] == L'6' && f[2] == L'4') {
        *length = L::Int64;
        return f + 3;
    }
    if (f[0] == L'h' && f[1] == L'h') {
        *length = L::Char;
        return f + 2;
    }
    if (*f == L'h') *length = L::Short;
    else if (*f == L'l') *length = L::Long;
    else if (*f == L'w') *length = L::Wide;
    else return f;
    return f + 1;
}

// "[flags][width][.precision][length]" from just after the '%'; returns the
// place of the conversion character (the terminator when the format ends).
const wchar_t* ParseConversion(const wchar_t* f, Conversion* conv) {
    f = ParseCount(ParseFlags(f, conv), &conv->width);
    if (*f == L'.') {
        conv->precision = 0;
        f = ParseCount(f + 1, &conv->precision);
    }
    f = ParseLength(f, &conv->length);
    conv->conversion = *f;
    return f;
}

bool Is64Bit(const Conversion& conv) {
    return conv.length == Conversion::Length::LongLong || conv.length == Conversion::Length::Int64;
}

// Each Emit*Argument returns nullptr when it printed its argument, else why
// the argument does not fit the conversion (nothing is printed then).
template <class Out>
const char* EmitIntegerArgument(Out& out, const Conversion& conv, const FormatArg& arg) {
    const bool is64 = Is64Bit(conv);
    if (!IsInteger(arg.kind(), is64)) return "argument is not an integer of this width";
    uint64_t bits = arg.AsUnsigned();
    if (!is64) bits &= 0xFFFFFFFFull;
    if (conv.length == Conversion::Length::Short) bits &= 0xFFFFull;
    if (conv.length == Conversion::Length::Char) bits &= 0xFFull;
    if (conv.conversion != L'd' && conv.conversion != L'i') {
        EmitInteger(out, conv, bits, false);
        return nullptr;
    }
    int64_t value;
    if (is64) value = static_cast<int64_t>(bits);
    else if (conv.length == Conversion::Length::Short) value = static_cast<int16_t>(bits);
    else if (conv.length == Conversion::Length::Char) value = static_cast<int8_t>(bits);
    else value = static_cast<int32_t>(static_cast<uint32_t>(bits));
    const bool negative = value < 0;
    const uint64_t magnitude = negative ? static_cast<uint64_t>(-(value + 1)) + 1 : static_cast<uint64_t>(value);
    EmitInteger(out, conv, magnitude, negative);
    return nullptr;
}

template <class Out>
const char* EmitDoubleArgument(Out& out, const Conversion& conv, const FormatArg& arg) {
    if (arg.kind() != FormatArg::Kind::Double) return "argument is not a double";
    EmitDouble(out, conv, arg.AsDouble());
    return nullptr;
}

template <class Out>
const char* EmitCharacterArgument(Out& out, const Conversion& conv, const FormatArg& arg) {
    if (!IsInteger(arg.kind(), false)) return "argument is not a character";
    // Windows wide printf: %c is wide unless h makes it 8-bit; %C is 8-bit unless l/w make it wide.
    const bool narrow = conv.conversion == L'C'
                            ? conv.length != Conversion::Length::Long && conv.length != Conversion::Length::Wide
                            : conv.length == Conversion::Length::Short;
    const uint64_t bits = arg.AsUnsigned();
    const wchar_t c = narrow ? static_cast<wchar_t>(bits & 0xFF) : static_cast<wchar_t>(bits & 0xFFFF);
    Emit(out, conv, nullptr, &c, 1, false);
    return nullptr;
}

template <class Out>
const char* EmitStringArgument(Out& out, const Conversion& conv, const FormatArg& arg) {
    // Windows wide printf: %s is wide, %S is 8-bit; h forces 8-bit, l/w force wide.
    bool wide = conv.conversion == L's';
    if (conv.length == Conversion::Length::Short) wide = false;
    if (conv.length == Conversion::Length::Long || conv.length == Conversion::Length::Wide) wide = true;
    if (arg.kind() != (wide ? FormatArg::Kind::Wide : FormatArg::Kind::Narrow)) {
        return wide ? "argument is not a wide string" : "argument is not an 8-bit string";
    }
    if (wide) EmitString(out, conv, arg.AsWide());
    else EmitString(out, conv, arg.AsNarrow());
    return nullptr;
}

// Prints the argument by its (known) conversion character; nullptr when it
// did, else why not.
template <class Out>
const char* EmitArgument(Out& out, const Conversion& conv, const FormatArg& arg) {
    switch (conv.conversion) {
        case L'd': case L'i': case L'u': case L'x': case L'X': case L'o':
            return EmitIntegerArgument(out, conv, arg);
        case L'f': case L'F': case L'e': case L'E': case L'g': case L'G':
            return EmitDoubleArgument(out, conv, arg);
        case L'c': case L'C':
            return EmitCharacterArgument(out, conv, arg);
        case L's': case L'S':
            return EmitStringArgument(out, conv, arg);
        default:
            return "unknown conversion";
    }
}

bool KnownConversion(wchar_t conversion) {
    switch (conversion) {
        case L'd': case L'i': case L'u': case L'x': case L'X': case L'o':
        case L'f': case L'F': case L'e': case L'E': case L'g': case L'G':
        case L'c': case L'C':
        case L's': case L'S':
            return true;
        default:
            return false;
    }
}

// Walks the format, printing literals and conversions; a conversion that
// does not fit its argument prints nothing and keeps the argument for the
// next one. Returns false when any did not fit.
template <class Out>
bool FormatInto(Out& out, const wchar_t* format, const FormatArg* args, size_t count, size_t* used) {
    bool fits = true;
    auto fail = [&](const char* reason) {
        fits = false;
        ReportError(format, reason);
    };
    size_t next = 0;
    const wchar_t* f = format;
    while (*f != 0) {
        if (*f != L'%') {
            // The literal text up to the next conversion, in one piece.
            f = out.AppendUntil(f, L'%');
            continue;
        }
        if (f[1] == L'%') {
            out.Put(L'%');
            f += 2;
            continue;
        }
        const wchar_t* start = f;
        Conversion conv;
        if (KnownConversion(f[1])) {
            // The usual bare "%d" or "%s": nothing else to read.
            conv.conversion = f[1];
            ++f;
        } else {
            f = ParseConversion(f + 1, &conv);
        }
        if (*f == 0) {
            fail("format ends inside a conversion");
            break;
        }
        if (!KnownConversion(conv.conversion)) {
            fail("unknown conversion");
            out.Append(start, static_cast<size_t>(f - start) + 1);
        } else if (next >= count) {
            fail("missing argument");
        } else if (const char* reason = EmitArgument(out, conv, args[next])) {
            fail(reason);
        } else {
            ++next;
        }
        ++f;
    }
    *used = next;
    return fits;
}

}  // namespace

void SetFormatErrorHandler(FormatErrorHandler handler) { g_errorHandler.store(handler, std::memory_order_release); }

FormatStatus FormatToBuffer(wchar_t* buffer, size_t capacity, size_t* length, const wchar_t* format,
                            const FormatArg* args, size_t count) {
    Writer out(buffer, capacity);
    size_t used = 0;
    const bool fits = format == nullptr || FormatInto(out, format, args, count, &used);
    if (fits && used < count) ReportError(format, "more arguments than conversions");
    out.Finish();
    if (length) *length = out.length();
    if (!fits || used < count) return FormatStatus::BadFormat;
    return out.truncated() ? FormatStatus::Truncated : FormatStatus::Ok;
}

FormatStatus FormatInto(AnsiLine& line, const wchar_t* format, const FormatArg* args, size_t count) {
    const bool cutBefore = line.truncated();
    size_t used = 0;
    const bool fits = format == nullptr || FormatInto(line, format, args, count, &used);
    if (fits && used < count) ReportError(format, "more arguments than conversions");
    if (!fits || used < count) return FormatStatus::BadFormat;
    return line.truncated() && !cutBefore ? FormatStatus::Truncated : FormatStatus::Ok;
}

std::wstring FormatToString(const wchar_t* format, const FormatArg* args, size_t count) {
    wchar_t stack[1024];
    size_t length = 0;
    FormatStatus status = FormatToBuffer(stack, sizeof stack / sizeof stack[0], &length, format, args, count);
    if (status != FormatStatus::Truncated) return std::wstring(stack, length);
    for (size_t capacity = 8192;; capacity *= 4) {
        std::wstring big(capacity, L'\0');
        status = FormatToBuffer(big.data(), capacity, &length, format, args, count);
        if (status != FormatStatus::Truncated) {
            big.resize(length);
            return big;
        }
    }
}

}  // namespace wexal::text
