#include "platform/posix/posix_text.h"

#include <climits>
#include <cwchar>

namespace wexal::platform {

std::string ToNativePath(const std::wstring& path) {
    std::string out;
    std::mbstate_t state{};
    char buffer[MB_LEN_MAX];
    for (wchar_t c : path) {
        size_t n = std::wcrtomb(buffer, c, &state);
        if (n == static_cast<size_t>(-1)) {
            // Not encodable in this locale: keep code points below 256 as bytes.
            out.push_back(static_cast<unsigned>(c) < 256 ? static_cast<char>(c) : '?');
            state = std::mbstate_t{};
        } else {
            out.append(buffer, n);
        }
    }
    return out;
}

std::wstring FromNativeBytes(const std::string& bytes) {
    std::wstring out;
    std::mbstate_t state{};
    size_t i = 0;
    while (i < bytes.size()) {
        wchar_t c = 0;
        size_t n = std::mbrtowc(&c, bytes.data() + i, bytes.size() - i, &state);
        if (n == 0) {
            out.push_back(L'\0');
            ++i;
        } else if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) {
            out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(bytes[i])));
            ++i;
            state = std::mbstate_t{};
        } else {
            out.push_back(c);
            i += n;
        }
    }
    return out;
}

}  // namespace wexal::platform
