// The process's own argument strings, as every other user of the machine can
// read them (Linux: /proc/<pid>/cmdline).
#pragma once

#include <cstdint>

namespace wexal::platform {

class ArgumentMemory {
public:
    virtual ~ArgumentMemory() = default;
    // Overwrites argument `index` in place, so that a secret it held can no
    // longer be read from outside. Its length stays as it was.
    virtual void Blank(int32_t index) = 0;
};

}  // namespace wexal::platform
