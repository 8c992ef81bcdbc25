/*
 * Turns scenario text into bytes, all or nothing: one bad item rejects the whole list, and
 * ByteListOr then uses the fallback.
 */
#include "number_list.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace wexal::qmiemu {

std::optional<std::vector<uint8_t>> ParseByteList(std::string_view text) {
    std::vector<uint8_t> list;
    size_t at = 0;
    while (at < text.size()) {
        // Separators are skipped one by one, so "4,,5" gives two numbers and a blank text gives an
        // empty list, not a failure.
        if (text[at] == ',' || text[at] == ' ' || text[at] == '\t') {
            ++at;
            continue;
        }
        const size_t end = text.find_first_of(", \t", at);
        const std::string item(text.substr(at, end == std::string_view::npos ? text.size() - at : end - at));
        char* stop = nullptr;
        // Decimal unless written 0x...: a leading zero is no octal prefix here.
        const bool hex = item.size() > 2 && item[0] == '0' && (item[1] == 'x' || item[1] == 'X');
        const long value = std::strtol(item.c_str(), &stop, hex ? 16 : 10);
        // strtol stops at the first character it cannot use, so "12a" is refused, as is a bare
        // "0x", which is read as decimal. Overlong numbers saturate and fail the 255 limit.
        if (item.empty() || item[0] == '-' || item[0] == '+' || *stop != '\0' || value > 255) return std::nullopt;
        list.push_back(static_cast<uint8_t>(value));
        at += item.size();
    }
    return list;
}

std::vector<uint8_t> ByteListOr(const std::optional<std::string>& text, std::vector<uint8_t> fallback,
                                std::string_view what) {
    // A missing setting is normal and takes the fallback without a report.
    if (!text) return fallback;
    if (std::optional<std::vector<uint8_t>> list = ParseByteList(*text)) return *list;
    std::fprintf(stderr, "wexal-qmi-emulator: %.*s: not a list of numbers 0-255: \"%s\"\n",
                 static_cast<int>(what.size()), what.data(), text->c_str());
    return fallback;
}

}  // namespace wexal::qmiemu
