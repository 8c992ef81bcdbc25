#include <windows.h>

#include <string>

#include "platform/dynamic_library.h"

namespace wexal::platform {
namespace {

// One cast, here, from the loader's function type to a plain address.
void* PlainAddress(FARPROC address) {
    void* plain = nullptr;
    static_assert(sizeof plain == sizeof address, "function and data pointers differ in size");
    memcpy(&plain, &address, sizeof plain);
    return plain;
}

class Win32Library : public DynamicLibrary {
public:
    explicit Win32Library(HMODULE module) : module_(module) {}
    ~Win32Library() override { FreeLibrary(module_); }

    ResolvedExport Resolve(const char* name, unsigned ordinal, unsigned argumentBytes) override {
        if (ordinal != 0) return {PlainAddress(GetProcAddress(module_, MAKEINTRESOURCEA(ordinal))), ""};
        // A DLL built without a .def file exports a __stdcall function under
        // its decorated name: an underscore, the name, '@' and the bytes its
        // arguments take on the stack.
        std::string decorated = "_";
        decorated.append(name).append("@").append(std::to_string(argumentBytes));
        for (const std::string& candidate : {std::string(name), decorated}) {
            if (void* address = PlainAddress(GetProcAddress(module_, candidate.c_str()))) return {address, candidate};
        }
        return {};
    }

private:
    HMODULE module_;
};

}  // namespace

std::unique_ptr<DynamicLibrary> LoadDynamicLibrary(const std::wstring& file, std::wstring* error) {
    // The wide form: a path with characters outside the ANSI code page loads.
    HMODULE module = LoadLibraryW(file.c_str());
    if (module == nullptr) {
        if (error) *error = L"Windows error " + std::to_wstring(GetLastError());
        return nullptr;
    }
    return std::make_unique<Win32Library>(module);
}

const wchar_t* DefaultModemLibraryName() { return L"GobiApi.dll"; }

std::vector<std::wstring> FallbackModemLibraries() { return {}; }

std::wstring GetEnvironment(const char* name) {
    const std::wstring wideName(name, name + strlen(name));  // the names are ASCII
    std::wstring value(256, L'\0');
    for (;;) {
        const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) return L"";
        if (length < value.size()) {
            value.resize(length);
            return value;
        }
        value.resize(length);  // the size asked for, terminator included
    }
}

}  // namespace wexal::platform
