// Byte lists written in a scenario string, e.g. "4, 5, 8": decimal or 0x hex
// numbers of 0-255, separated by commas and/or blanks.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace wexal::qmiemu {

// Empty when any item is not such a number.
std::optional<std::vector<uint8_t>> ParseByteList(std::string_view text);

// The scenario's list, else `fallback`. A list that does not parse is
// reported on stderr (naming `what`) and the fallback answers, so a typo shows
// instead of sending a made-up value.
std::vector<uint8_t> ByteListOr(const std::optional<std::string>& text, std::vector<uint8_t> fallback,
                                std::string_view what);

}  // namespace wexal::qmiemu
