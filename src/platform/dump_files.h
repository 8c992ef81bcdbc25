// Crash dump files: each made for this run's writer alone, and never
// written through a link someone else planted on the way to it.
#pragma once

#include <memory>
#include <string>

#include "platform/files.h"

namespace wexal::platform {

class DumpFiles {
public:
    virtual ~DumpFiles() = default;
    // Creates the file, or replaces what an existing one holds, with no
    // sharing while it is open. Linux follows no symbolic link at the final
    // name, nor one another user may have planted in a folder on the way,
    // and replaces no file another user can reach through a folder they may
    // write. Null when the file cannot be made so.
    virtual std::unique_ptr<OutputFile> CreateDumpFile(const std::wstring& path) = 0;
};

class SystemDumpFiles : public DumpFiles {
public:
    std::unique_ptr<OutputFile> CreateDumpFile(const std::wstring& path) override;
};

}  // namespace wexal::platform
