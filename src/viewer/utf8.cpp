/*
 * Converts between code points and UTF-8 bytes. NextUtf8 is the strict reader and AppendUtf8 the
 * writer; ShowableBytes runs the two in a loop over arbitrary bytes and escapes what the reader
 * refuses.
 */
#include "viewer/utf8.h"

namespace wexal::viewer {

void AppendUtf8(std::string* out, char32_t c) {
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = kReplacementCharacter;
    if (c < 0x80) {
        out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (c >> 6)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        // Three bytes carry 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
        out->push_back(static_cast<char>(0xE0 | (c >> 12)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (c >> 18)));
        out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool NextUtf8(std::string_view bytes, size_t* at, char32_t* c) {
    const size_t start = *at;
    if (start >= bytes.size()) return false;
    const auto lead = static_cast<unsigned char>(bytes[start]);
    if (lead < 0x80) {
        *c = lead;
        *at = start + 1;
        return true;
    }
    size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    // C0 and C1 could only begin overlong forms, F5 and above only values past U+10FFFF, and 80 to
    // BF are continuation bytes, so none of them may lead.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        return false;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (bytes.size() - start < length) return false;
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(bytes[start + i]);
        if ((next & 0xC0) != 0x80) return false;
        value = (value << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if (value < least || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return false;
    *c = value;
    *at = start + length;
    return true;
}

std::string ShowableBytes(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    size_t at = 0;
    while (at < bytes.size()) {
        char32_t c = 0;
        if (NextUtf8(bytes, &at, &c)) {
            AppendUtf8(&out, c);
            continue;
        }
        static constexpr char kHex[] = "0123456789ABCDEF";
        // Only one byte is skipped, so reading resumes at the very next one: FF 41 shows as "\xFF"
        // followed by "A". A backslash already in the text stays as it is, so the result cannot be
        // turned back for certain.
        const auto byte = static_cast<unsigned char>(bytes[at++]);
        out += "\\x";
        out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 0x0F]);
    }
    return out;
}

}  // namespace wexal::viewer
