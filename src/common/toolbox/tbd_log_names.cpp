#include "common/toolbox/tbd_log_names.h"

#include <cwctype>
#include <string_view>

#include "common/toolbox/tbd_paths.h"

namespace tbd {
namespace {

bool SameChar(wchar_t a, wchar_t b, bool ignoreCase) {
    return a == b || (ignoreCase && std::towlower(a) == std::towlower(b));
}

bool MatchesAt(std::wstring_view text, size_t at, std::wstring_view part, bool ignoreCase) {
    if (at > text.size() || text.size() - at < part.size()) return false;
    for (size_t i = 0; i < part.size(); ++i) {
        if (!SameChar(text[at + i], part[i], ignoreCase)) return false;
    }
    return true;
}

bool Digits(std::wstring_view text, size_t from, size_t count) {
    if (text.size() < from + count) return false;
    for (size_t i = from; i < from + count; ++i) {
        if (text[i] < L'0' || text[i] > L'9') return false;
    }
    return true;
}

// "2025-07-04_09.05.03.007", optionally followed by "_<counter>".
bool IsStamp(std::wstring_view text) {
    static const wchar_t kPicture[] = L"dddd-dd-dd_dd.dd.dd.ddd";
    constexpr size_t kLength = sizeof kPicture / sizeof kPicture[0] - 1;
    if (text.size() < kLength) return false;
    for (size_t i = 0; i < kLength; ++i) {
        if (kPicture[i] == L'd' ? !Digits(text, i, 1) : text[i] != kPicture[i]) return false;
    }
    if (text.size() == kLength) return true;
    const size_t counterDigits = text.size() - kLength - 1;
    return text[kLength] == L'_' && counterDigits > 0 && counterDigits <= 9 && Digits(text, kLength + 1, counterDigits);
}

size_t FindIn(std::wstring_view name, std::wstring_view part, bool ignoreCase) {
    for (size_t at = 0; at + part.size() <= name.size(); ++at) {
        if (MatchesAt(name, at, part, ignoreCase)) return at;
    }
    return std::wstring::npos;
}

}  // namespace

size_t FindInName(const std::wstring& name, const std::wstring& part, bool ignoreCase) {
    return FindIn(name, part, ignoreCase);
}

// Views into the name, no copies: a sweep asks this of every file in the folder.
bool IsLogName(const std::wstring& name, const std::wstring& loggerName, const std::wstring& extension,
               bool ignoreCase) {
    if (loggerName.empty() || !MatchesAt(name, 0, loggerName, ignoreCase)) return false;
    std::wstring_view rest = std::wstring_view(name).substr(loggerName.size());
    bool extensionSeen = false;

    size_t marker = std::wstring::npos;
    size_t markerLength = 0;
    for (const std::wstring_view word : {std::wstring_view(L"_Saved"), std::wstring_view(L"_BACKUP")}) {
        const size_t at = FindIn(rest, word, ignoreCase);
        if (at < marker) {
            marker = at;
            markerLength = word.size();
        }
    }
    if (marker != std::wstring::npos) {
        const std::wstring_view tail = rest.substr(marker + markerLength);
        if (!tail.empty()) {
            if (extension.empty() || tail.size() != extension.size() || !MatchesAt(tail, 0, extension, ignoreCase)) {
                return false;
            }
            extensionSeen = true;
        }
        rest = rest.substr(0, marker);
    }
    if (!extension.empty() && rest.size() >= extension.size() &&
        MatchesAt(rest, rest.size() - extension.size(), extension, ignoreCase)) {
        rest.remove_suffix(extension.size());
        extensionSeen = true;
    }
    if (!extension.empty() && !extensionSeen) return false;
    if (rest.empty()) return true;
    return rest[0] == L' ' && IsStamp(rest.substr(1));
}

std::wstring WithCounter(const std::wstring& path, int counter, wchar_t separator) {
    if (counter < 2) return path;
    return WithoutExtension(path, separator) + L"_" + std::to_wstring(counter) + ExtensionOf(path, separator);
}

}  // namespace tbd
