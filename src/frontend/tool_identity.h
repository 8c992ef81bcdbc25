// What the tool says about itself: its version, the build it is, and where
// it looks for the modem library ("--version", the JSON report).
#pragma once

#include <string>

namespace wexal::frontend {

// The project version, "1.0.0".
std::wstring ToolVersion();
// The build: "windows-x86" for WEXAL.exe, "linux-<machine>" for wexal.
std::wstring BuildTarget();
// The one line "--version" prints, line end included: name, version, build
// and the modem library files in the order the run tries them.
std::wstring VersionLine();

}  // namespace wexal::frontend
