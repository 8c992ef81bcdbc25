// What kind of file a control port's path names, before anything is
// written to it.
#pragma once

#include <string>

namespace wexal::qmi {

// Only a device node is ever written to: a path naming a regular file or a
// folder would otherwise receive modem messages.
bool IsCharacterDevice(const std::string& path);

// Emulated ports are pseudo-terminals, whose transport libmbim cannot tell
// from sysfs; the MBIM session opens them directly. (libqmi opens them in
// QMI mode, its default, through qmi-proxy too.)
bool IsPseudoTerminal(const std::string& path);

}  // namespace wexal::qmi
