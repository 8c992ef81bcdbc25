#include <windows.h>

#include <string>

#include "platform/dynamic_library.h"

namespace wexal::platform {
namespace {

class Win32Library : public DynamicLibrary {
public:
    explicit Win32Library(HMODULE module) : module_(module) {}
    ~Win32Library() override { FreeLibrary(module_); }
    void* Resolve(const char* name, unsigned ordinal) override {
        FARPROC address = ordinal != 0 ? GetProcAddress(module_, MAKEINTRESOURCEA(ordinal))
                                       : GetProcAddress(module_, name);
        // One cast, here, from the loader's function type to a plain address.
        void* plain = nullptr;
        static_assert(sizeof plain == sizeof address, "function and data pointers differ in size");
        memcpy(&plain, &address, sizeof plain);
        return plain;
    }

private:
    HMODULE module_;
};

}  // namespace

std::unique_ptr<DynamicLibrary> LoadDynamicLibrary(const std::string& file, std::string* error) {
    HMODULE module = LoadLibraryA(file.c_str());
    if (module == nullptr) {
        if (error) *error = "Windows error " + std::to_string(GetLastError());
        return nullptr;
    }
    return std::make_unique<Win32Library>(module);
}

const char* DefaultModemLibraryName() { return "GobiApi.dll"; }

std::string GetEnvironment(const char* name) {
    char buffer[32768];
    const DWORD length = GetEnvironmentVariableA(name, buffer, sizeof buffer);
    if (length == 0 || length >= sizeof buffer) return "";
    return std::string(buffer, length);
}

}  // namespace wexal::platform
