#include <windows.h>

#include <string>
#include <vector>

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

// A path the system writes into a buffer: the buffer grows until it fits.
template <class Query>
std::wstring SystemPath(Query query) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = query(path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return L"";
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::wstring ModuleFileName(HMODULE module) {
    // GetModuleFileNameW fills the whole buffer, cut, when the path is longer.
    return SystemPath([module](wchar_t* buffer, DWORD size) {
        const DWORD length = GetModuleFileNameW(module, buffer, size);
        return length == size ? size : length;
    });
}

class Win32Library : public DynamicLibrary {
public:
    explicit Win32Library(HMODULE module) : module_(module) {}
    ~Win32Library() override { FreeLibrary(module_); }

    ResolvedExport Resolve(const char* name, unsigned ordinal, unsigned argumentBytes) override {
        if (ordinal != 0) return {PlainAddress(GetProcAddress(module_, MAKEINTRESOURCEA(ordinal))), ""};
        // A DLL built without a .def file exports a __stdcall function under
        // its decorated name, the name, '@' and the bytes its arguments take
        // on the stack: with a leading underscore from MSVC, without one
        // from mingw's linker.
        const std::string mingw = std::string(name).append("@").append(std::to_string(argumentBytes));
        const std::string msvc = std::string("_").append(mingw);
        for (const std::string& candidate : {std::string(name), msvc, mingw}) {
            if (void* address = PlainAddress(GetProcAddress(module_, candidate.c_str()))) return {address, candidate};
        }
        return {};
    }

    std::wstring Path() const override { return ModuleFileName(module_); }
    std::wstring FullPath() const override { return ModuleFileName(module_); }

private:
    HMODULE module_;
};

bool HasFolder(const std::wstring& file) { return file.find_first_of(L"\\/:") != std::wstring::npos; }

bool IsAbsoluteFolder(const std::wstring& folder) {
    return (folder.size() >= 3 && folder[1] == L':' && (folder[2] == L'\\' || folder[2] == L'/')) ||
           (folder.size() >= 2 && folder[0] == L'\\' && folder[1] == L'\\');
}

// The folders a bare library name is looked for in, in the order of the
// system's own search without the current folder: the executable's folder,
// the system folder, the Windows folder, then each absolute folder of PATH
// (a relative entry such as "." would bring the current folder back).
std::vector<std::wstring> SearchFolders() {
    std::vector<std::wstring> folders;
    std::wstring executable = ModuleFileName(nullptr);
    const size_t slash = executable.find_last_of(L"\\/");
    if (slash != std::wstring::npos) folders.push_back(executable.substr(0, slash));
    folders.push_back(SystemPath([](wchar_t* buffer, DWORD size) { return GetSystemDirectoryW(buffer, size); }));
    folders.push_back(SystemPath([](wchar_t* buffer, DWORD size) { return GetWindowsDirectoryW(buffer, size); }));
    const std::wstring path = GetEnvironment("PATH");
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find(L';', start);
        if (end == std::wstring::npos) end = path.size();
        std::wstring folder = path.substr(start, end - start);
        if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"') folder = folder.substr(1, folder.size() - 2);
        if (IsAbsoluteFolder(folder)) folders.push_back(folder);
        start = end + 1;
    }
    return folders;
}

HMODULE LoadFile(const std::wstring& path) {
    // The library's own dependencies come from its folder and the system's,
    // not from the current folder either.
    return LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
}

std::wstring WindowsError(DWORD code) { return L"Windows error " + std::to_wstring(code); }

}  // namespace

std::unique_ptr<DynamicLibrary> LoadDynamicLibrary(const std::wstring& file, std::wstring* error) {
    HMODULE module = nullptr;
    if (HasFolder(file)) {
        // A path names one file, wherever it is: the wide form loads a path
        // with characters outside the ANSI code page.
        module = LoadLibraryW(file.c_str());
        if (module == nullptr && error) *error = WindowsError(GetLastError());
    } else {
        std::wstring searched;
        for (std::wstring folder : SearchFolders()) {
            if (folder.empty()) continue;
            if (folder.back() != L'\\' && folder.back() != L'/') folder.push_back(L'\\');
            const std::wstring candidate = folder + file;
            searched += (searched.empty() ? L"" : L"; ") + folder;
            if (GetFileAttributesW(candidate.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
            module = LoadFile(candidate);
            if (module != nullptr) break;
            // A file that is there but does not load is the answer: a later
            // folder's copy would hide the fault.
            if (error) *error = candidate + L": " + WindowsError(GetLastError());
            return nullptr;
        }
        if (module == nullptr && error) *error = L"not found in " + searched;
    }
    if (module == nullptr) return nullptr;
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
