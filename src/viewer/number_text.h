// Numbers as the reports write them.
#pragma once

#include <cstdint>
#include <string_view>

namespace wexal::viewer {

// An optional '-' and decimal digits, nothing else, within int32.
bool ParseInt32(std::string_view text, int32_t* value);

// The text without the blanks, tabs and line ends around it.
std::string_view Trimmed(std::string_view text);

}  // namespace wexal::viewer
