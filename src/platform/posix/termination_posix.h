// The clean-ups a terminating signal must not skip, run from one handler.
#pragma once

namespace wexal::platform {

// Adds an async-signal-safe clean-up (restoring the terminal, removing the
// names of named events) to the list a terminating signal runs before the
// process ends: SIGINT, SIGTERM, SIGHUP and SIGQUIT, where the signal was
// not ignored when the first clean-up was added. The list holds a few.
void AddTerminationCleanUp(void (*cleanUp)() noexcept);

}  // namespace wexal::platform
