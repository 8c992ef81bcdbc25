// Writing a whole buffer to a descriptor, the one loop the Linux ports share.
#pragma once

#include <cstddef>

namespace wexal::platform {

// Writes all `count` bytes, retrying after a signal. False on the first
// failure, with errno saying why; a write that makes no progress counts as
// a full disk (ENOSPC) rather than being retried for ever.
bool WriteAllBytes(int fd, const void* bytes, size_t count);

}  // namespace wexal::platform
