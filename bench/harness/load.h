// The machine's load around a benchmark: the figures of a shared machine
// mean little when other work is running, so every program prints the load
// before and after its rows, and warns when it is above half the cores.
#pragma once

namespace bench {

// Prints uptime's line and, when the one-minute load is above half the
// cores, a warning. `when` is "before" or "after".
void PrintLoad(const char* when);

}  // namespace bench
