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

}  // namespace

void SetFormatErrorHandler(FormatErrorHandler handler) { g_errorHandler.store(handler, std::memory_order_release); }

FormatStatus FormatToBuffer(wchar_t* buffer, size_t capacity, size_t* length, const wchar_t* format,
                            const FormatArg* args, size_t count) {
    Writer out(buffer, capacity);
    bool bad = false;
    auto fail = [&](const char* reason) {
        bad = true;
        ReportError(format, reason);
    };
    size_t next = 0;
    if (format != nullptr) {
        for (const wchar_t* f = format; *f != 0; ++f) {
            if (*f != L'%') {
                // The text up to the next conversion goes in one piece.
                const wchar_t* next = std::wcschr(f, L'%');
                const size_t run = next ? static_cast<size_t>(next - f) : std::wcslen(f);
                out.Append(f, run);
                f += run - 1;
                continue;
            }
            const wchar_t* start = f;
            ++f;
            if (*f == L'%') {
                out.Put(L'%');
                continue;
            }
            Conversion conv;
            for (;; ++f) {
                if (*f == L'-') conv.left = true;
                else if (*f == L'0') conv.zero = true;
                else if (*f == L'+') conv.plus = true;
                else if (*f == L' ') conv.space = true;
                else if (*f == L'#') conv.alternate = true;
                else break;
            }
            while (*f >= L'0' && *f <= L'9') {
                if (conv.width < 10000) conv.width = conv.width * 10 + (*f - L'0');
                ++f;
            }
            if (*f == L'.') {
                ++f;
                conv.precision = 0;
                while (*f >= L'0' && *f <= L'9') {
                    if (conv.precision < 10000) conv.precision = conv.precision * 10 + (*f - L'0');
                    ++f;
                }
            }
            if (f[0] == L'l' && f[1] == L'l') {
                conv.length = Conversion::Length::LongLong;
                f += 2;
            } else if (f[0] == L'I' && f[1] == L'6' && f[2] == L'4') {
                conv.length = Conversion::Length::Int64;
                f += 3;
            } else if (f[0] == L'h' && f[1] == L'h') {
                conv.length = Conversion::Length::Char;
                f += 2;
            } else if (*f == L'h') {
                conv.length = Conversion::Length::Short;
                ++f;
            } else if (*f == L'l') {
                conv.length = Conversion::Length::Long;
                ++f;
            } else if (*f == L'w') {
                conv.length = Conversion::Length::Wide;
                ++f;
            }
            conv.conversion = *f;
            if (*f == 0) {
                fail("format ends inside a conversion");
                break;
            }
            const bool is64 = conv.length == Conversion::Length::LongLong || conv.length == Conversion::Length::Int64;
            const FormatArg* arg = next < count ? &args[next] : nullptr;
            switch (*f) {
                case L'd':
                case L'i':
                case L'u':
                case L'x':
                case L'X':
                case L'o': {
                    if (arg == nullptr || !IsInteger(arg->kind(), is64)) {
                        fail(arg == nullptr ? "missing argument" : "argument is not an integer of this width");
                        break;
                    }
                    ++next;
                    const bool isSigned = *f == L'd' || *f == L'i';
                    uint64_t bits = arg->AsUnsigned();
                    if (!is64) bits &= 0xFFFFFFFFull;
                    if (conv.length == Conversion::Length::Short) bits &= 0xFFFFull;
                    if (conv.length == Conversion::Length::Char) bits &= 0xFFull;
                    if (isSigned) {
                        int64_t value;
                        if (is64) value = static_cast<int64_t>(bits);
                        else if (conv.length == Conversion::Length::Short) value = static_cast<int16_t>(bits);
                        else if (conv.length == Conversion::Length::Char) value = static_cast<int8_t>(bits);
                        else value = static_cast<int32_t>(static_cast<uint32_t>(bits));
                        const bool negative = value < 0;
                        const uint64_t magnitude =
                            negative ? static_cast<uint64_t>(-(value + 1)) + 1 : static_cast<uint64_t>(value);
                        EmitInteger(out, conv, magnitude, negative);
                    } else {
                        EmitInteger(out, conv, bits, false);
                    }
                    break;
                }
                case L'f':
                case L'F':
                case L'e':
                case L'E':
                case L'g':
                case L'G': {
                    if (arg == nullptr || arg->kind() != FormatArg::Kind::Double) {
                        fail(arg == nullptr ? "missing argument" : "argument is not a double");
                        break;
                    }
                    ++next;
                    EmitDouble(out, conv, arg->AsDouble());
                    break;
                }
                case L'c':
                case L'C': {
                    if (arg == nullptr || !IsInteger(arg->kind(), false)) {
                        fail(arg == nullptr ? "missing argument" : "argument is not a character");
                        break;
                    }
                    ++next;
                    const bool narrow = *f == L'C' ? conv.length != Conversion::Length::Long && conv.length != Conversion::Length::Wide
                                                   : conv.length == Conversion::Length::Short;
                    const uint64_t bits = arg->AsUnsigned();
                    wchar_t c = narrow ? static_cast<wchar_t>(bits & 0xFF) : static_cast<wchar_t>(bits & 0xFFFF);
                    Emit(out, conv, nullptr, &c, 1, false);
                    break;
                }
                case L's':
                case L'S': {
                    // Windows wide printf: %s is wide, %S is 8-bit; h forces 8-bit, l/w force wide.
                    bool wide = *f == L's';
                    if (conv.length == Conversion::Length::Short) wide = false;
                    if (conv.length == Conversion::Length::Long || conv.length == Conversion::Length::Wide) wide = true;
                    const FormatArg::Kind expected = wide ? FormatArg::Kind::Wide : FormatArg::Kind::Narrow;
                    if (arg == nullptr || arg->kind() != expected) {
                        fail(arg == nullptr ? "missing argument"
                                            : (wide ? "argument is not a wide string" : "argument is not an 8-bit string"));
                        break;
                    }
                    ++next;
                    if (wide) EmitString(out, conv, arg->AsWide());
                    else EmitString(out, conv, arg->AsNarrow());
                    break;
                }
                default:
                    fail("unknown conversion");
                    for (const wchar_t* c = start; c <= f; ++c) out.Put(*c);
                    break;
            }
        }
    }
    if (next < count && !bad) fail("more arguments than conversions");
    out.Finish();
    if (length) *length = out.length();
    if (bad) return FormatStatus::BadFormat;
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
