// Debugger channel port: where trace lines go for a debugger or system log
// watcher, apart from the log file.
#pragma once

#include <string_view>

namespace wexal::platform {

class DebugChannel {
public:
    virtual ~DebugChannel() = default;
    // One whole line, line end included; never fails to the caller.
    virtual void Write(std::wstring_view line) = 0;
};

}  // namespace wexal::platform
