// The program's only driver: starts the log, parses the switches, binds to
// the modem and runs the requested operations in their fixed order.
#pragma once

#include <cstdint>

#include "frontend/run_ports.h"

namespace wexal::frontend {

// argv[0] is the program's path. Returns 0, or with "-exitstatus" the
// status of the run (frontend/exit_status.h).
int32_t RunWexal(int32_t argc, const wchar_t* const* argv, RunPorts& ports);

}  // namespace wexal::frontend
