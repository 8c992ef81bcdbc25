// Copies text into a caller's 8-bit buffer of the ABI: cut to fit, always
// terminated, the bytes after the terminator left as the caller set them.
#pragma once

#include <cstdint>
#include <string_view>

namespace wexal::qmi {

// A null buffer or a size of 0 receives nothing.
void CopyToCaller(char* buffer, uint32_t size, std::string_view text);

}  // namespace wexal::qmi
