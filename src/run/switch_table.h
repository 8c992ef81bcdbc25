// The switches of one run: each switch text with the ordered list of its
// values, from the command line or from an input file.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace wexal::platform {
class Console;
}

namespace wexal::run {

class SwitchTable {
public:
    // Parses argv[1..argc-1]; element 0, the program path, is skipped.
    // Returns the number of distinct switches.
    int32_t ParseCommandLine(int32_t argc, const wchar_t* const* argv);
    // Parses every token from the first; returns the number of distinct switches.
    int32_t ParseSwitchTokens(const std::vector<std::wstring>& tokens);

    bool HasSwitch(const std::wstring& name) const;
    // Value `index` of the switch, or the default when the switch is absent
    // or has no such value.
    std::wstring GetSwitchValue(const std::wstring& name, int32_t index, const std::wstring& fallback = L"") const;

    size_t size() const { return switches_.size(); }

    // A switch starts with '?', or is at least two characters long with '-'
    // first and a non-digit second.
    static bool IsSwitchToken(const std::wstring& token);
    // Positions in argv (from 1) of every value token the parse gives to a
    // switch of this name, including values a repeated switch drops.
    static std::vector<int32_t> ValuePositions(int32_t argc, const wchar_t* const* argv, const std::wstring& name);

private:
    std::map<std::wstring, std::vector<std::wstring>> switches_;
};

// Checks that the first `count` strings hold decimal digits only. On the first
// other character writes "  Error: invalid input" to the console, traces it
// and returns false.
bool IsAllDigits(platform::Console& console, const std::wstring* strings, uint16_t count);

}  // namespace wexal::run
