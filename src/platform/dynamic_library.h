// Loading a shared library at run time and resolving its exports.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace wexal::platform {

struct ResolvedExport {
    void* address = nullptr;  // null when the export is missing
    std::string name;         // the export name that answered (empty for an ordinal)
};

class DynamicLibrary {
public:
    virtual ~DynamicLibrary() = default;
    // Windows resolves by ordinal when the ordinal is non-zero; by name it
    // tries the plain name, then the __stdcall decorations a compiler gives
    // it: _name@argumentBytes and name@argumentBytes. Linux always resolves
    // the plain name.
    virtual ResolvedExport Resolve(const char* name, unsigned ordinal, unsigned argumentBytes) = 0;
    // The file loaded as the run's reports name it: Windows gives its full
    // path, Linux the name the tool asked for.
    virtual std::wstring Path() const = 0;
    // Its full path on both, wherever the system's search found it, for the
    // log: a bare name says nothing of which copy answered. Empty when the
    // system cannot say.
    virtual std::wstring FullPath() const = 0;
};

// Null when the file cannot be loaded; *error then says why. The path is the
// program's wide text, so any file name the system can hold loads. A bare
// file name (no folder in it) is looked for on Windows beside the
// executable, in the system folders and in the absolute folders of PATH,
// never in the current folder: a library planted in the working folder must
// not run inside the tool.
std::unique_ptr<DynamicLibrary> LoadDynamicLibrary(const std::wstring& file, std::wstring* error);

// The library the tool loads by default on this platform.
const wchar_t* DefaultModemLibraryName();

// The libraries to try, in order, when no library was named and the default
// one cannot be loaded. Linux: the project's QMI library (libwexal-qmi.so)
// beside the executable, then in the installed library folder. Windows: none.
std::vector<std::wstring> FallbackModemLibraries();

// Value of an environment variable as wide text; empty when unset.
std::wstring GetEnvironment(const char* name);

}  // namespace wexal::platform
