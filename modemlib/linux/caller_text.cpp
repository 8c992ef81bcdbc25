#include "caller_text.h"

#include <algorithm>
#include <cstring>

namespace wexal::qmi {

void CopyToCaller(char* buffer, uint32_t size, std::string_view text) {
    if (buffer == nullptr || size == 0) return;
    // A NUL inside the modem's text would end the caller's string there
    // anyway; stopping at it keeps the copy and the string the same length.
    text = text.substr(0, text.find('\0'));
    const size_t length = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

}  // namespace wexal::qmi
