#include "common/toolbox/tbd_registry_read.h"

namespace tbd {

using wexal::platform::RegistryKey;
using wexal::platform::RegistryValue;

std::unique_ptr<RegistryKey> OpenSettingsKey(wexal::platform::Registry* registry, wexal::platform::RegistryRoot root,
                                             const std::wstring& path) {
    if (registry == nullptr) return nullptr;
    long result = 0;
    return registry->CreateKey(root, path, false, &result);
}

bool ReadNumber(RegistryKey* key, const wchar_t* name, int32_t* number) {
    if (key == nullptr) return false;
    RegistryValue value;
    if (key->QueryValue(name, &value) != wexal::platform::kRegistryOk || value.data.size() != 4) return false;
    const uint32_t bits = static_cast<uint32_t>(value.data[0]) | (static_cast<uint32_t>(value.data[1]) << 8) |
                          (static_cast<uint32_t>(value.data[2]) << 16) | (static_cast<uint32_t>(value.data[3]) << 24);
    *number = static_cast<int32_t>(bits);
    return true;
}

bool ReadText(RegistryKey* key, const wchar_t* name, size_t byteCapacity, std::wstring* text) {
    if (key == nullptr) return false;
    RegistryValue value;
    if (key->QueryValue(name, &value) != wexal::platform::kRegistryOk || value.data.size() > byteCapacity) {
        return false;
    }
    const size_t maxCharacters = byteCapacity / 2 - 1;
    text->clear();
    for (size_t index = 0; index + 1 < value.data.size() && text->size() < maxCharacters; index += 2) {
        const wchar_t unit = static_cast<wchar_t>(value.data[index] | (value.data[index + 1] << 8));
        if (unit == 0) break;
        text->push_back(unit);
    }
    return true;
}

}  // namespace tbd
