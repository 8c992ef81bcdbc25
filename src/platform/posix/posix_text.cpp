#include "platform/posix/posix_text.h"

#include <climits>
#include <cwchar>

namespace wexal::platform {
namespace {

constexpr wchar_t kEscapeBase = 0xDC00;

void AppendUnencodable(wchar_t c, Unencodable rule, std::string* out) {
    const bool keepByte = rule == Unencodable::kByteBelow256 && static_cast<unsigned long>(c) < 256;
    out->push_back(keepByte ? static_cast<char>(c) : '?');
}

}  // namespace

void AppendNativeText(std::wstring_view text, Unencodable rule, std::string* out) {
    out->reserve(out->size() + text.size());
    std::mbstate_t state{};
    char buffer[MB_LEN_MAX];
    size_t i = 0;
    while (i < text.size()) {
        // Every encoding a Linux locale uses keeps ASCII as it is, so a run of
        // it is copied in one piece; only the rest goes through the locale.
        const size_t runStart = i;
        while (i < text.size() && static_cast<unsigned long>(text[i]) < 0x80) ++i;
        if (i > runStart) {
            const size_t before = out->size();
            out->resize(before + (i - runStart));
            for (size_t k = runStart; k < i; ++k) (*out)[before + (k - runStart)] = static_cast<char>(text[k]);
            continue;
        }
        const wchar_t c = text[i++];
        if (IsEscapedByte(c)) {
            out->push_back(EscapedByte(c));
            continue;
        }
        const size_t n = std::wcrtomb(buffer, c, &state);
        if (n == static_cast<size_t>(-1)) {
            AppendUnencodable(c, rule, out);
            state = std::mbstate_t{};
        } else {
            out->append(buffer, n);
        }
    }
}

std::string ToNativePath(const std::wstring& path) {
    std::string out;
    AppendNativeText(path, Unencodable::kByteBelow256, &out);
    return out;
}

namespace {

// Decodes in the locale's encoding; `undecodable` says what a byte that does
// not decode becomes.
template <class Undecodable>
std::wstring Decode(const std::string& bytes, Undecodable undecodable) {
    std::wstring out;
    out.reserve(bytes.size());
    std::mbstate_t state{};
    size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80) {
            out.push_back(static_cast<wchar_t>(byte));
            ++i;
            continue;
        }
        wchar_t c = 0;
        const size_t n = std::mbrtowc(&c, bytes.data() + i, bytes.size() - i, &state);
        // A decoded surrogate would not encode back to these bytes.
        if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2) || n == 0 || (c >= 0xD800 && c <= 0xDFFF)) {
            out.push_back(undecodable(byte));
            ++i;
            state = std::mbstate_t{};
        } else {
            out.push_back(c);
            i += n;
        }
    }
    return out;
}

}  // namespace

std::wstring FromNativeName(const std::string& bytes) {
    return Decode(bytes, [](unsigned char byte) { return static_cast<wchar_t>(kEscapeBase + byte); });
}

std::wstring FromNativeBytes(const std::string& bytes) {
    return Decode(bytes, [](unsigned char byte) { return static_cast<wchar_t>(byte); });
}

}  // namespace wexal::platform
