// The input file of switches ("-i:"): its bytes split into switch tokens.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace wexal::platform {
class InputFile;
}

namespace wexal::frontend {

// A switch file holds one line of switches. Reading ends here as if the file
// ended, so a huge file, /dev/zero or a FIFO that never ends costs bounded
// memory and time.
constexpr size_t kMaxSwitchFileBytes = 1024 * 1024;

// Splits the file's bytes into its switch tokens: each byte one character,
// CR LF read as LF, tokens separated by single spaces, a token cut at 254
// characters (reading ends there), an empty file one empty token. Reads the
// file only as far as these rules consume it. False when reading fails.
bool ReadSwitchTokens(platform::InputFile& file, std::vector<std::wstring>* tokens);

}  // namespace wexal::frontend
