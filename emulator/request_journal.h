// The emulator's journal: one line per request it received (and per piece of
// noise), appended and flushed at once so a test sees it even if the host
// side crashes.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace wexal::qmiemu {

class RequestJournal {
public:
    RequestJournal() = default;
    RequestJournal(const RequestJournal&) = delete;
    RequestJournal& operator=(const RequestJournal&) = delete;
    ~RequestJournal();

    bool Open(const std::string& path, std::string* error);
    // Without an open file the line goes nowhere.
    void Write(std::string_view line);

private:
    std::FILE* file_ = nullptr;
};

}  // namespace wexal::qmiemu
