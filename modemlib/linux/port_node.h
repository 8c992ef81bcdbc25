// What kind of file a control port's path names, before anything is
// written to it.
#pragma once

#include <string>

namespace wexal::qmi {

// Only a device node is ever written to: a path naming a regular file or a
// folder would otherwise receive modem messages.
bool IsCharacterDevice(const std::string& path);

// Emulated ports are pseudo-terminals. libqmi and libmbim cannot tell their
// transport from sysfs, and the proxies have no way to be told it, so they
// are always opened directly.
bool IsPseudoTerminal(const std::string& path);

}  // namespace wexal::qmi
