#include "common/toolbox/tbd_paths.h"

#include "common/text/format.h"
#include "common/toolbox/tbd_state.h"

namespace tbd {

std::wstring Bounded(std::wstring path) {
    if (path.size() > kTbdMaxPath - 1) path.resize(kTbdMaxPath - 1);
    return path;
}

std::wstring FolderOf(const std::wstring& path, wchar_t separator) {
    const size_t last = path.rfind(separator);
    return last == std::wstring::npos ? std::wstring() : path.substr(0, last);
}

std::wstring NameOf(const std::wstring& path, wchar_t separator) {
    const size_t last = path.rfind(separator);
    return last == std::wstring::npos ? path : path.substr(last + 1);
}

static size_t ExtensionStart(const std::wstring& path, wchar_t separator) {
    const size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos) return std::wstring::npos;
    const size_t last = path.rfind(separator);
    if (last != std::wstring::npos && last > dot) return std::wstring::npos;
    return dot;
}

std::wstring ExtensionOf(const std::wstring& path, wchar_t separator) {
    const size_t dot = ExtensionStart(path, separator);
    return dot == std::wstring::npos ? std::wstring() : path.substr(dot);
}

std::wstring WithoutExtension(const std::wstring& path, wchar_t separator) {
    const size_t dot = ExtensionStart(path, separator);
    return dot == std::wstring::npos ? path : path.substr(0, dot);
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name, wchar_t separator) {
    size_t skip = 0;
    while (skip < name.size() && name[skip] == separator) ++skip;
    const bool between = !folder.empty() && skip < name.size() && folder.back() != separator;
    // One allocation: a sweep joins a path for each of thousands of earlier logs.
    std::wstring joined;
    joined.reserve(folder.size() + between + (name.size() - skip));
    joined.append(folder);
    if (between) joined.push_back(separator);
    joined.append(name, skip, std::wstring::npos);
    return Bounded(std::move(joined));
}

std::wstring TimeStamp(const wexal::platform::LocalTime& time) {
    return wexal::text::Format(L"%04u-%02u-%02u_%02u.%02u.%02u.%03u", static_cast<uint32_t>(time.year),
                               static_cast<uint32_t>(time.month), static_cast<uint32_t>(time.day),
                               static_cast<uint32_t>(time.hour), static_cast<uint32_t>(time.minute),
                               static_cast<uint32_t>(time.second), static_cast<uint32_t>(time.millisecond));
}

std::wstring WithStamp(const std::wstring& path, const std::wstring& stamp, wchar_t separator) {
    return Bounded(WithoutExtension(path, separator) + L" " + stamp + ExtensionOf(path, separator));
}

}  // namespace tbd
