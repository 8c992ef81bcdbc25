/*
 * Turns text into HTML one character at a time, appending to the caller's string. Printable ASCII
 * takes a short path with the reserved characters replaced; everything else goes through NextUtf8,
 * and a byte that does not decode is escaped on its own before reading goes on at the next one.
 * Html wraps AppendHtml for callers that want a new string.
 */
#include "viewer/html_text.h"

#include "viewer/utf8.h"

namespace wexal::viewer {
namespace {

void AppendByteEscape(std::string* out, unsigned value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    *out += "\\x";
    out->push_back(kHex[(value >> 4) & 0xF]);
    out->push_back(kHex[value & 0xF]);
}

}  // namespace

void AppendHtml(std::string* out, std::string_view text) {
    size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x20 && byte < 0x7F) {
            switch (byte) {
                case '&': *out += "&amp;"; break;
                case '<': *out += "&lt;"; break;
                case '>': *out += "&gt;"; break;
                case '"': *out += "&quot;"; break;
                case '\'': *out += "&#39;"; break;
                default: out->push_back(static_cast<char>(byte)); break;
            }
            ++at;
            continue;
        }
        char32_t c = 0;
        if (!NextUtf8(text, &at, &c)) {
            AppendByteEscape(out, byte);
            ++at;
        } else if (c == '\t' || c == '\n') {
            out->push_back(static_cast<char>(c));
        } else if (c < 0x20) {
            AppendUtf8(out, 0x2400 + c);  // the control pictures: U+2400 NUL to U+241F
        } else if (c == 0x7F) {
            // DEL needs its own case: its picture is not at 0x2400 + 0x7F, which would be U+247F.
            AppendUtf8(out, 0x2421);
        } else if (c >= 0x80 && c <= 0x9F) {
            // The escape shows the code point, not its stored bytes: U+0085, held as C2 85, shows
            // as \x85.
            AppendByteEscape(out, static_cast<unsigned>(c));
        } else {
            AppendUtf8(out, c);
        }
    }
}

std::string Html(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendHtml(&out, text);
    return out;
}

}  // namespace wexal::viewer
