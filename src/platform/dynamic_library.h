// Loading a shared library at run time and resolving its exports.
#pragma once

#include <memory>
#include <string>

namespace wexal::platform {

class DynamicLibrary {
public:
    virtual ~DynamicLibrary() = default;
    // Windows resolves by ordinal when the ordinal is non-zero; Linux always
    // by name. Null when the export is missing.
    virtual void* Resolve(const char* name, unsigned ordinal) = 0;
};

// Null when the file cannot be loaded; *error then says why.
std::unique_ptr<DynamicLibrary> LoadDynamicLibrary(const std::string& file, std::string* error);

// The library the tool loads by default on this platform.
const char* DefaultModemLibraryName();

// Value of an environment variable; empty when unset.
std::string GetEnvironment(const char* name);

}  // namespace wexal::platform
