#include "run/switch_table.h"

#include "common/toolbox/toolboxdebug.h"
#include "platform/console.h"

namespace wexal::run {

bool SwitchTable::IsSwitchToken(const std::wstring& token) {
    if (!token.empty() && token[0] == L'?') return true;
    return token.size() >= 2 && token[0] == L'-' && !(token[1] >= L'0' && token[1] <= L'9');
}

int32_t SwitchTable::ParseSwitchTokens(const std::vector<std::wstring>& tokens) {
    switches_.clear();
    std::wstring current;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::wstring& token = tokens[i];
        if (IsSwitchToken(token)) {
            current = token;
            std::wstring first;
            if (i + 1 < tokens.size() && !IsSwitchToken(tokens[i + 1])) {
                first = tokens[++i];
            }
            // A repeated switch keeps its first list; its new first value is dropped.
            switches_.emplace(current, std::vector<std::wstring>{first});
            continue;
        }
        auto found = switches_.find(current);
        if (found != switches_.end()) found->second.push_back(token);
        // Values before the first switch are dropped.
    }
    return static_cast<int32_t>(switches_.size());
}

int32_t SwitchTable::ParseCommandLine(int32_t argc, const wchar_t* const* argv) {
    std::vector<std::wstring> tokens;
    for (int32_t i = 1; i < argc; ++i) tokens.emplace_back(argv[i] ? argv[i] : L"");
    return ParseSwitchTokens(tokens);
}

std::vector<int32_t> SwitchTable::ValuePositions(int32_t argc, const wchar_t* const* argv, const std::wstring& name) {
    std::vector<int32_t> positions;
    bool inSwitch = false;
    for (int32_t i = 1; i < argc; ++i) {
        const std::wstring token = argv[i] ? argv[i] : L"";
        if (IsSwitchToken(token)) {
            inSwitch = token == name;
        } else if (inSwitch) {
            positions.push_back(i);
        }
    }
    return positions;
}

bool SwitchTable::HasSwitch(const std::wstring& name) const { return switches_.count(name) != 0; }

std::wstring SwitchTable::GetSwitchValue(const std::wstring& name, int32_t index, const std::wstring& fallback) const {
    auto found = switches_.find(name);
    if (found == switches_.end() || index < 0 || static_cast<size_t>(index) >= found->second.size()) return fallback;
    return found->second[static_cast<size_t>(index)];
}

bool IsAllDigits(platform::Console& console, const std::wstring* strings, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) {
        for (wchar_t c : strings[i]) {
            if (c < L'0' || c > L'9') {
                console.Write(L"  Error: invalid input");
                TbdTrace(TBDCT_ALWAYS, TBDML_ERROR, L"User input invalid");
                return false;
            }
        }
    }
    return true;
}

}  // namespace wexal::run
