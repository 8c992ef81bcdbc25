#include "common/text/format.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <cwchar>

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
// precision turns off the zero fill; a floating value's does not.
void Emit(Writer& out, const Conversion& conv, const wchar_t* prefix, const wchar_t* body, size_t bodyLength,
          bool numeric) {
    const size_t prefixLength = prefix ? std::wcslen(prefix) : 0;
    const size_t total = prefixLength + bodyLength;
    const size_t pad = conv.width > 0 && static_cast<size_t>(conv.width) > total ? conv.width - total : 0;
    const bool integer = conv.conversion != L'f' && conv.conversion != L'F' && conv.conversion != L'e' &&
                         conv.conversion != L'E' && conv.conversion != L'g' && conv.conversion != L'G';
    const bool zeroFill = numeric && conv.zero && !conv.left && !(integer && conv.precision >= 0);
    if (!conv.left && !zeroFill) out.Repeat(L' ', pad);
    out.Append(prefix, prefixLength);
    if (zeroFill) out.Repeat(L'0', pad);
    out.Append(body, bodyLength);
    if (conv.left) out.Repeat(L' ', pad);
}

void EmitInteger(Writer& out, const Conversion& conv, uint64_t magnitude, bool negative) {
    // Digits are written from the end, so they come out in reading order.
    wchar_t digits[72];
    wchar_t* const end = digits + sizeof digits / sizeof digits[0];
    wchar_t* first = end;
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
            *--first = static_cast<wchar_t>(L'0' + magnitude % 10);
            magnitude /= 10;
        }
    } else {
        const wchar_t* alphabet = upper ? L"0123456789ABCDEF" : L"0123456789abcdef";
        const unsigned shift = base == 16 ? 4 : 3;
        while (magnitude != 0) {
            *--first = alphabet[magnitude & (base - 1)];
            magnitude >>= shift;
        }
    }
    // Precision is the minimum digit count; precision 0 with value 0 prints nothing.
    const size_t minDigits = conv.precision >= 0 ? static_cast<size_t>(conv.precision) : 1;
    while (static_cast<size_t>(end - first) < minDigits && end - first < 64) *--first = L'0';
    const size_t n = static_cast<size_t>(end - first);
    if (conv.width == 0 && !conv.plus && !conv.space && !conv.alternate) {
        // The common plain conversion: no padding, at most a sign.
        if (negative) *--first = L'-';
        out.Append(first, static_cast<size_t>(end - first));
        return;
    }
    const wchar_t* prefix = L"";
    if (negative) {
        prefix = L"-";
    } else if (conv.conversion == L'd' || conv.conversion == L'i') {
        if (conv.plus) prefix = L"+";
        else if (conv.space) prefix = L" ";
    } else if (conv.alternate && n > 0 && !(n == 1 && first[0] == L'0')) {
        if (base == 16) prefix = upper ? L"0X" : L"0x";
        else if (base == 8 && first[0] != L'0') prefix = L"0";
    }
    Emit(out, conv, prefix, first, n, true);
}

void EmitDouble(Writer& out, const Conversion& conv, double value) {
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
    wchar_t body[512];
    size_t start = 0;
    const wchar_t* prefix = L"";
    if (text[0] == '-' || text[0] == '+' || text[0] == ' ') {
        prefix = text[0] == '-' ? L"-" : (text[0] == '+' ? L"+" : L" ");
        start = 1;
    }
    size_t m = 0;
    for (int i = static_cast<int>(start); i < n; ++i) body[m++] = static_cast<unsigned char>(text[i]);
    Emit(out, conv, prefix, body, m, true);
}

template <class Char>
void EmitString(Writer& out, const Conversion& conv, const Char* text) {
    static const char kNull[] = "(null)";
    size_t length = 0;
    if (text == nullptr) {
        wchar_t body[8];
        for (length = 0; kNull[length]; ++length) body[length] = static_cast<wchar_t>(kNull[length]);
        if (conv.precision >= 0 && static_cast<size_t>(conv.precision) < length) length = conv.precision;
        Emit(out, conv, nullptr, body, length, false);
        return;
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
    if (!conv.left) out.Repeat(L' ', pad);
    if constexpr (sizeof(Char) == 1) {
        // ASCII maps byte for byte onto the first 128 code points.
        for (size_t i = 0; i < length; ++i) out.Put(static_cast<wchar_t>(static_cast<unsigned char>(text[i])));
    } else {
        out.Append(text, length);
    }
    if (conv.left) out.Repeat(L' ', pad);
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
const char* EmitIntegerArgument(Writer& out, const Conversion& conv, const FormatArg& arg) {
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

const char* EmitDoubleArgument(Writer& out, const Conversion& conv, const FormatArg& arg) {
    if (arg.kind() != FormatArg::Kind::Double) return "argument is not a double";
    EmitDouble(out, conv, arg.AsDouble());
    return nullptr;
}

const char* EmitCharacterArgument(Writer& out, const Conversion& conv, const FormatArg& arg) {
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

const char* EmitStringArgument(Writer& out, const Conversion& conv, const FormatArg& arg) {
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

using ArgumentEmitter = const char* (*)(Writer&, const Conversion&, const FormatArg&);

// The emitter of a conversion character; nullptr for one the family does not know.
ArgumentEmitter EmitterOf(wchar_t conversion) {
    switch (conversion) {
        case L'd': case L'i': case L'u': case L'x': case L'X': case L'o':
            return EmitIntegerArgument;
        case L'f': case L'F': case L'e': case L'E': case L'g': case L'G':
            return EmitDoubleArgument;
        case L'c': case L'C':
            return EmitCharacterArgument;
        case L's': case L'S':
            return EmitStringArgument;
        default:
            return nullptr;
    }
}

// The literal text up to the next conversion, in one piece; returns where it stopped.
const wchar_t* CopyLiteral(Writer& out, const wchar_t* f) {
    const wchar_t* percent = std::wcschr(f, L'%');
    const size_t run = percent ? static_cast<size_t>(percent - f) : std::wcslen(f);
    out.Append(f, run);
    return f + run;
}

// Walks the format, printing literals and conversions; a conversion that
// does not fit its argument prints nothing and keeps the argument for the
// next one. Returns false when any did not fit.
bool FormatInto(Writer& out, const wchar_t* format, const FormatArg* args, size_t count, size_t* used) {
    bool fits = true;
    auto fail = [&](const char* reason) {
        fits = false;
        ReportError(format, reason);
    };
    size_t next = 0;
    const wchar_t* f = format;
    while (*f != 0) {
        if (*f != L'%') {
            f = CopyLiteral(out, f);
            continue;
        }
        if (f[1] == L'%') {
            out.Put(L'%');
            f += 2;
            continue;
        }
        const wchar_t* start = f;
        Conversion conv;
        f = ParseConversion(f + 1, &conv);
        if (*f == 0) {
            fail("format ends inside a conversion");
            break;
        }
        const ArgumentEmitter emit = EmitterOf(conv.conversion);
        if (emit == nullptr) {
            fail("unknown conversion");
            out.Append(start, static_cast<size_t>(f - start) + 1);
        } else if (next >= count) {
            fail("missing argument");
        } else if (const char* reason = emit(out, conv, args[next])) {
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
