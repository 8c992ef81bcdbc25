#include "frontend/tool_identity.h"

#include <vector>

#include "common/version.h"
#include "platform/dynamic_library.h"

namespace wexal::frontend {

std::wstring ToolVersion() { return WEXAL_VERSION_TEXT; }

std::wstring BuildTarget() {
#if defined(_WIN32)
    return L"windows-x86";
#elif defined(__x86_64__)
    return L"linux-x86_64";
#elif defined(__aarch64__)
    return L"linux-aarch64";
#elif defined(__i386__)
    return L"linux-i386";
#elif defined(__arm__)
    return L"linux-arm";
#else
    return L"linux-other";
#endif
}

std::wstring VersionLine() {
    std::wstring line = L"WEXAL " + ToolVersion() + L" (" + BuildTarget() + L"); modem library: ";
    const std::wstring named = platform::GetEnvironment("WEXAL_MODEM_LIBRARY");
    if (!named.empty()) {
        // A library the variable names is that library or none.
        line += named + L" (WEXAL_MODEM_LIBRARY)";
    } else {
        line += L"WEXAL_MODEM_LIBRARY (not set), then ";
        line += platform::DefaultModemLibraryName();
        for (const std::wstring& fallback : platform::FallbackModemLibraries()) line += L", then " + fallback;
    }
    return line + L"\r\n";
}

}  // namespace wexal::frontend
