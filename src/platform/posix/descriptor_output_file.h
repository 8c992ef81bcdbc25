// An output file over an open descriptor: every byte written or a failure,
// and the data on disk when Close succeeds.
#pragma once

#include "platform/files.h"

namespace wexal::platform {

class DescriptorOutputFile : public OutputFile {
public:
    explicit DescriptorOutputFile(int fd) : fd_(fd) {}
    ~DescriptorOutputFile() override { Close(); }
    bool Write(const void* bytes, size_t count) override;
    bool Close() override;

private:
    int fd_;
};

}  // namespace wexal::platform
