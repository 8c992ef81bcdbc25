// The usage screen that `?` and a run without switches print.
#pragma once

namespace wexal::platform {
class Console;
}

namespace wexal::frontend {

// The usage screen, one console write per line.
void PrintUsage(platform::Console& console);

}  // namespace wexal::frontend
