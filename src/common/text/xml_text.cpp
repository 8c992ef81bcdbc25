#include "common/text/xml_text.h"

#include "common/text/code_points.h"

namespace wexal::text {
namespace {

bool IsXmlChar(char32_t c) {
    if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
    if (c < 0xD800) return true;
    if (c < 0xE000) return false;  // a surrogate that is not part of a pair
    if (c < 0x10000) return c != 0xFFFE && c != 0xFFFF;
    return c <= 0x10FFFF;
}

void AppendAscii(std::wstring* out, const char* ascii) {
    while (*ascii != 0) out->push_back(static_cast<wchar_t>(*ascii++));
}

void AppendReference(std::wstring* out, char32_t c) {
    char digits[12];
    size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + c % 10);
        c /= 10;
    } while (c != 0);
    AppendAscii(out, "&#");
    while (count > 0) out->push_back(static_cast<wchar_t>(digits[--count]));
    out->push_back(L';');
}

void AppendCharacter(std::wstring* out, char32_t c) {
    switch (c) {
        case '&': AppendAscii(out, "&amp;"); return;
        case '<': AppendAscii(out, "&lt;"); return;
        case '>': AppendAscii(out, "&gt;"); return;
        case '"': AppendAscii(out, "&quot;"); return;
        default: break;
    }
    if (!IsXmlChar(c)) c = kXmlSubstitute;
    if (c < 0x80) {
        out->push_back(static_cast<wchar_t>(c));
    } else {
        AppendReference(out, c);
    }
}


}  // namespace

std::wstring XmlText(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size());
    ForEachCodePoint(text, [&out](char32_t c) { AppendCharacter(&out, c); });
    return out;
}

}  // namespace wexal::text
