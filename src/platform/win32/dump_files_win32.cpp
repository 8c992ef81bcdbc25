#include <windows.h>

#include "platform/dump_files.h"
#include "platform/win32/handle_output_file.h"

namespace wexal::platform {

std::unique_ptr<OutputFile> SystemDumpFiles::CreateDumpFile(const std::wstring& path) {
    // Share mode 0: no other process opens the dump while it is written.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<HandleOutputFile>(file);
}

}  // namespace wexal::platform
