// UTF-8, the page's encoding and the form every text of a report takes
// once read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wexal::viewer {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// A surrogate or a value beyond U+10FFFF is appended as U+FFFD.
void AppendUtf8(std::string* out, char32_t c);

// Reads one character at `*at` and moves past it; false (and `*at`
// unchanged) when the bytes there are not well-formed UTF-8.
bool NextUtf8(std::string_view bytes, size_t* at, char32_t* c);

// Text that may hold any bytes (a file name from the command line), as
// UTF-8: a byte that is not part of well-formed UTF-8 shows as "\xHH".
std::string ShowableBytes(std::string_view bytes);

}  // namespace wexal::viewer
