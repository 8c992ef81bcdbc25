// Module port: the running executable's path, other modules by handle or by
// name, and the file version they carry.
#pragma once

#include <cstdint>
#include <string>

namespace wexal::platform {

struct FileVersion {
    uint16_t major = 0;
    uint16_t minor = 0;
    uint16_t build = 0;
    uint16_t revision = 0;
};

class Modules {
public:
    virtual ~Modules() = default;
    // Full path of the module, or of the executable for null; false when unknown.
    virtual bool ModulePath(const void* module, std::wstring* path) = 0;
    // The version resource of a file; false when it has none or it cannot be read.
    virtual bool ReadFileVersion(const std::wstring& path, FileVersion* version) = 0;
    // Loads a module by name or path; null when it cannot be loaded.
    virtual const void* Load(const std::wstring& name) = 0;
    virtual void Unload(const void* module) = 0;
};

}  // namespace wexal::platform
