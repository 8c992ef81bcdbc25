#include <windows.h>

#include "platform/system_ports.h"

namespace wexal::platform {
namespace {

class Win32OutputFile : public OutputFile {
public:
    explicit Win32OutputFile(HANDLE file) : file_(file) {}
    ~Win32OutputFile() override { Close(); }
    bool Write(const void* bytes, size_t count) override {
        DWORD written = 0;
        return WriteFile(file_, bytes, static_cast<DWORD>(count), &written, nullptr) && written == count;
    }
    bool Close() override {
        if (file_ == INVALID_HANDLE_VALUE) return true;
        const bool flushed = FlushFileBuffers(file_) != 0;
        const bool closed = CloseHandle(file_) != 0;
        file_ = INVALID_HANDLE_VALUE;
        return flushed && closed;
    }

private:
    HANDLE file_;
};

}  // namespace

bool SystemFiles::ReadAllBytes(const std::wstring& path, std::string* bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bytes->clear();
    char buffer[65536];
    DWORD read = 0;
    bool ok = true;
    while ((ok = ReadFile(file, buffer, sizeof buffer, &read, nullptr) != 0) && read > 0) bytes->append(buffer, read);
    CloseHandle(file);
    return ok;
}

std::unique_ptr<OutputFile> SystemFiles::CreateOutputFile(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<Win32OutputFile>(file);
}

}  // namespace wexal::platform
