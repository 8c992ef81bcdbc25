// An output file over an open file handle: every byte written or a failure,
// and the data flushed when Close succeeds.
#pragma once

#include <windows.h>

#include "platform/files.h"

namespace wexal::platform {

class HandleOutputFile : public OutputFile {
public:
    explicit HandleOutputFile(HANDLE file) : file_(file) {}
    ~HandleOutputFile() override { Close(); }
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

}  // namespace wexal::platform
