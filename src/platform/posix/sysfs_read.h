// Reading files under sysfs (or the recorded tree WEXAL_SYSFS_ROOT names).
// Only a regular file is opened, so a FIFO or a device node that stands
// where an attribute should be (a recorded tree can hold anything) never
// blocks the run or feeds it without end; and no more than a bound is read,
// the most such a file can hold.
#pragma once

#include <cstddef>
#include <string>

namespace wexal::platform {

// A sysfs attribute shows at most one page.
constexpr size_t kSysfsAttributeLimit = 4096;

// Reads the first `limit` bytes of the file at `path` into *bytes. False,
// with the errno value in *error when asked for, when the path cannot be
// opened or read, or names no regular file (EINVAL then).
bool ReadSysfsFile(const std::string& path, size_t limit, std::string* bytes, int* error = nullptr);

// An attribute's text: up to its first NUL or line break, so a value never
// adds a line to a report.
std::string SysfsAttributeText(const std::string& bytes);

}  // namespace wexal::platform
