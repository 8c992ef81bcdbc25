// The running executable's path, as the kernel names it.
#pragma once

#include <string>

namespace wexal::platform {

// Read once per process: the logger's banner, its relative log paths and the
// modem library's fallback folders all ask for it, and each answer would
// otherwise walk /proc again. Empty when it cannot be read.
const std::string& ExecutablePath();

}  // namespace wexal::platform
