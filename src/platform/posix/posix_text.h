// Conversions between the program's wide text and the locale's bytes.
#pragma once

#include <string>

namespace wexal::platform {

// Encodes a wide path in the locale's encoding (UTF-8 in practice).
std::string ToNativePath(const std::wstring& path);
// Decodes bytes in the locale's encoding; a byte that is not valid there
// converts on its own, byte for byte.
std::wstring FromNativeBytes(const std::string& bytes);

}  // namespace wexal::platform
