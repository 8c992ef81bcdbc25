// Console double: records every write; key presses are scripted.
#pragma once

#include <string>
#include <vector>

#include "platform/console.h"

namespace wexal::fakes {

class FakeConsole : public platform::Console {
public:
    void Write(std::wstring_view text) override {
        writes.emplace_back(text);
        output.append(text);
    }
    // Pending from the given KeyPending call (1-based) on; 0 = never.
    bool KeyPending() override {
        ++keyTests;
        return keyPendingFrom != 0 && keyTests >= keyPendingFrom;
    }

    void PrepareKeyTests() override {
        if (preparedAfterWrites < 0) preparedAfterWrites = static_cast<int>(writes.size());
    }

    std::wstring output;
    std::vector<std::wstring> writes;
    int keyTests = 0;
    int keyPendingFrom = 0;
    int preparedAfterWrites = -1;  // writes made before the first PrepareKeyTests; -1: never called
};

}  // namespace wexal::fakes
