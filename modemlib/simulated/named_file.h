// The files the simulated modem reads and writes, named by environment
// variables (WEXAL_SIM_SCENARIO, WEXAL_SIM_JOURNAL).
#pragma once

#include <cstdio>
#include <string>

namespace wexal::sim {

// Opens the file the variable names, with an fopen mode; null when the
// variable is unset or empty (*path then empty) or the file cannot be opened.
// *path is the name for messages. On Windows the name is read and opened as
// wide text: the tool loads this library from a path outside the ANSI code
// page, and the scenario beside it must open as well.
std::FILE* OpenNamedFile(const char* variable, const char* mode, std::string* path);

}  // namespace wexal::sim
