// The Windows registry through the Win32 calls. Keys are opened for one step
// by the callers; each handle closes its key when it goes.
#include <windows.h>

#include <vector>

#include "platform/registry.h"

namespace wexal::platform {
namespace {

constexpr REGSAM kWritableAccess = KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;

HKEY RootHandle(RegistryRoot root) {
    return root == RegistryRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

// RegDeleteKeyW removes only a key without subkeys, so the subkeys go first.
// Like RegDeleteKeyW, it needs no particular access on the parent handle.
LONG DeleteTree(HKEY parent, const std::wstring& name) {
    LONG result = RegDeleteKeyW(parent, name.c_str());
    if (result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND) return result;
    HKEY key = nullptr;
    if (RegOpenKeyExW(parent, name.c_str(), 0, KEY_READ | DELETE, &key) != ERROR_SUCCESS) return result;
    for (;;) {
        wchar_t child[256];
        DWORD length = 256;
        if (RegEnumKeyExW(key, 0, child, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        if (DeleteTree(key, std::wstring(child, length)) != ERROR_SUCCESS) break;
    }
    RegCloseKey(key);
    return RegDeleteKeyW(parent, name.c_str());
}

class Win32RegistryKey : public RegistryKey {
public:
    explicit Win32RegistryKey(HKEY key) : key_(key) {}
    ~Win32RegistryKey() override { RegCloseKey(key_); }

    long QueryValue(const std::wstring& name, RegistryValue* value) override {
        DWORD type = 0;
        DWORD size = 0;
        LONG result = RegQueryValueExW(key_, name.c_str(), nullptr, &type, nullptr, &size);
        // A value may grow between the two calls; read until the size holds.
        for (int attempt = 0; attempt < 4 && result == ERROR_SUCCESS; ++attempt) {
            std::vector<uint8_t> data(size);
            DWORD read = size;
            result = RegQueryValueExW(key_, name.c_str(), nullptr, &type, data.empty() ? nullptr : data.data(), &read);
            if (result == ERROR_MORE_DATA) {
                size = read;
                result = ERROR_SUCCESS;
                continue;
            }
            if (result != ERROR_SUCCESS) break;
            data.resize(read);
            value->type = static_cast<RegistryType>(type);
            value->data = std::move(data);
            return ERROR_SUCCESS;
        }
        return result == ERROR_SUCCESS ? ERROR_MORE_DATA : result;
    }

    long SetValue(const std::wstring& name, const RegistryValue& value) override {
        return RegSetValueExW(key_, name.c_str(), 0, static_cast<DWORD>(value.type),
                              value.data.empty() ? nullptr : value.data.data(), static_cast<DWORD>(value.data.size()));
    }

    long DeleteValue(const std::wstring& name) override { return RegDeleteValueW(key_, name.c_str()); }

    long EnumSubKey(uint32_t index, std::wstring* name) override {
        wchar_t buffer[260];
        DWORD length = 260;
        LONG result = RegEnumKeyExW(key_, index, buffer, &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_SUCCESS) name->assign(buffer, length);
        return result;
    }

    long DeleteSubKey(const std::wstring& name) override { return RegDeleteKeyW(key_, name.c_str()); }
    long DeleteSubKeyTree(const std::wstring& name) override { return DeleteTree(key_, name); }

private:
    HKEY key_;
};

class Win32Registry : public Registry {
public:
    std::unique_ptr<RegistryKey> OpenKey(RegistryRoot root, const std::wstring& path, bool writable,
                                         long* result) override {
        HKEY key = nullptr;
        *result = RegOpenKeyExW(RootHandle(root), path.c_str(), 0, writable ? kWritableAccess : KEY_READ, &key);
        if (*result != ERROR_SUCCESS) return nullptr;
        return std::make_unique<Win32RegistryKey>(key);
    }

    std::unique_ptr<RegistryKey> CreateKey(RegistryRoot root, const std::wstring& path, bool writable,
                                           long* result) override {
        HKEY key = nullptr;
        *result = RegCreateKeyExW(RootHandle(root), path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  writable ? kWritableAccess : KEY_READ, nullptr, &key, nullptr);
        if (*result != ERROR_SUCCESS) return nullptr;
        return std::make_unique<Win32RegistryKey>(key);
    }
};

}  // namespace

std::unique_ptr<Registry> CreateRegistry() { return std::make_unique<Win32Registry>(); }

}  // namespace wexal::platform
