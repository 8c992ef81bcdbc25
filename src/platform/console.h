// Console port: wide output that is flushed after every write, and a
// key-press test that leaves the key where it is.
#pragma once

#include <string_view>

namespace wexal::platform {

class Console {
public:
    virtual ~Console() = default;
    // Writes the text unchanged and flushes standard output.
    virtual void Write(std::wstring_view text) = 0;
    // True when a key press is waiting. The key is not read, so later tests
    // see it too. False when standard input is not a terminal.
    virtual bool KeyPending() = 0;
};

}  // namespace wexal::platform
