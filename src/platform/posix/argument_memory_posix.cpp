#include "platform/posix/argument_memory_posix.h"

namespace wexal::platform {
namespace {

class PosixArgumentMemory : public ArgumentMemory {
public:
    PosixArgumentMemory(int argc, char** argv) : argc_(argc), argv_(argv) {}

    void Blank(int32_t index) override {
        if (index < 0 || index >= argc_ || argv_[index] == nullptr) return;
        // 'x' rather than NUL: the kernel reads the area up to its end, and
        // NULs in the middle would show as extra, empty arguments.
        for (volatile char* p = argv_[index]; *p != '\0'; ++p) *p = 'x';
    }

private:
    int argc_;
    char** argv_;
};

}  // namespace

std::unique_ptr<ArgumentMemory> CreateArgumentMemory(int argc, char** argv) {
    return std::make_unique<PosixArgumentMemory>(argc, argv);
}

}  // namespace wexal::platform
