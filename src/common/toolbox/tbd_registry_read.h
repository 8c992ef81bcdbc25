// Reading the logger's registry values the way it always has: a number
// counts only when it is exactly 4 bytes (whatever its type), a word is at
// most 31 characters, a file name at most 259.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/registry.h"

namespace tbd {

// Opens (creating where allowed) for reading; null when it cannot be opened.
std::unique_ptr<wexal::platform::RegistryKey> OpenSettingsKey(wexal::platform::Registry* registry,
                                                              wexal::platform::RegistryRoot root,
                                                              const std::wstring& path);
bool ReadNumber(wexal::platform::RegistryKey* key, const wchar_t* name, int32_t* number);
// Text of a value read into a buffer of byteCapacity bytes: false when the
// value is larger; the text keeps at most byteCapacity/2 - 1 characters.
bool ReadText(wexal::platform::RegistryKey* key, const wchar_t* name, size_t byteCapacity, std::wstring* text);

}  // namespace tbd
