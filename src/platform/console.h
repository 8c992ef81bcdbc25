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
    // see it too. Linux: false when standard input is not a terminal.
    // Windows: the console's own input, whatever standard input is; false
    // when the process has no console.
    virtual bool KeyPending() = 0;
    // Called at the start of a run that will test keys, before any other
    // work: from here on a key typed is kept for the key test and not shown.
    // Consoles that never show keys need nothing.
    virtual void PrepareKeyTests() {}
};

}  // namespace wexal::platform
