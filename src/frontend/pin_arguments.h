// The PINs of "-chp" in the process's argument list, which every user of the
// machine can read (Linux: /proc/<pid>/cmdline).
#pragma once

#include <cstdint>

namespace wexal::platform {
class ArgumentMemory;
}

namespace wexal::frontend {

// Overwrites every value of "-chp" in place. The entry calls it before
// anything else of the run, so the PINs are gone before the log starts.
void BlankPinArguments(int32_t argc, const wchar_t* const* argv, platform::ArgumentMemory& memory);

}  // namespace wexal::frontend
