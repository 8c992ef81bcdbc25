// Reads one sysfs attribute the way the kernel writes it: a regular file of
// at most one page. Anything else (a FIFO, a device node, a symbolic link at
// the last step, a huge file in a recorded tree) reads as absent, so a
// damaged or hostile tree under WEXAL_SYSFS_ROOT can neither block nor flood
// the library.
#pragma once

#include <optional>
#include <string>

namespace wexal::qmi {

constexpr size_t kSysfsPageSize = 4096;

// The file's text without its trailing line break and blanks.
std::optional<std::string> ReadSysfsAttribute(const std::string& path);

}  // namespace wexal::qmi
