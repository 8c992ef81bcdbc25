// The argument strings main() received, which the kernel shows as
// /proc/<pid>/cmdline.
#pragma once

#include <memory>

#include "platform/argument_memory.h"

namespace wexal::platform {

std::unique_ptr<ArgumentMemory> CreateArgumentMemory(int argc, char** argv);

}  // namespace wexal::platform
