// Where the Linux ports find sysfs. WEXAL_SYSFS_ROOT lets a test station
// (and the end-to-end tests) point the tool at a recorded tree; it is only
// ever read from.
#pragma once

#include <string>

#include "platform/posix/environment.h"

namespace wexal::platform {

inline std::string SysfsRoot() {
    const std::string root = ReadEnvironment("WEXAL_SYSFS_ROOT").value_or(std::string());
    return root.empty() ? std::string("/sys") : root;
}

}  // namespace wexal::platform
