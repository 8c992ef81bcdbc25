// Where the Linux ports find sysfs. WEXAL_SYSFS_ROOT lets a test station
// (and the end-to-end tests) point the tool at a recorded tree; it is only
// ever read from.
#pragma once

#include <cstdlib>
#include <string>

namespace wexal::platform {

inline std::string SysfsRoot() {
    const char* root = std::getenv("WEXAL_SYSFS_ROOT");
    return root != nullptr && *root != 0 ? std::string(root) : std::string("/sys");
}

}  // namespace wexal::platform
