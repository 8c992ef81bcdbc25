#include "named_file.h"

#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace wexal::sim {

#if defined(_WIN32)

namespace {

std::wstring Widened(const char* ascii) { return std::wstring(ascii, ascii + std::char_traits<char>::length(ascii)); }

std::string Utf8(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                         nullptr);
    std::string bytes(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    if (size > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                            nullptr);
    }
    return bytes;
}

}  // namespace

std::FILE* OpenNamedFile(const char* variable, const char* mode, std::string* path) {
    const wchar_t* value = _wgetenv(Widened(variable).c_str());
    const std::wstring name = value ? value : L"";
    *path = Utf8(name);
    return name.empty() ? nullptr : _wfopen(name.c_str(), Widened(mode).c_str());
}

#else

std::FILE* OpenNamedFile(const char* variable, const char* mode, std::string* path) {
    const char* value = std::getenv(variable);
    *path = value ? value : "";
    return path->empty() ? nullptr : std::fopen(path->c_str(), mode);
}

#endif

}  // namespace wexal::sim
