#include <windows.h>

#include "platform/system_ports.h"
#include "platform/win32/handle_output_file.h"

namespace wexal::platform {
namespace {

class Win32InputFile : public InputFile {
public:
    explicit Win32InputFile(HANDLE file) : file_(file) {}
    ~Win32InputFile() override { CloseHandle(file_); }
    long Read(void* buffer, size_t capacity) override {
        DWORD read = 0;
        const DWORD wanted = capacity > 0x10000 ? 0x10000 : static_cast<DWORD>(capacity);
        if (!ReadFile(file_, buffer, wanted, &read, nullptr)) {
            // The writer of a pipe closing its end is the pipe's end of file.
            return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
        }
        return static_cast<long>(read);
    }

private:
    HANDLE file_;
};

}  // namespace

std::unique_ptr<InputFile> SystemFiles::OpenInputFile(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<Win32InputFile>(file);
}

std::unique_ptr<OutputFile> SystemFiles::CreateOutputFile(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<HandleOutputFile>(file);
}

}  // namespace wexal::platform
