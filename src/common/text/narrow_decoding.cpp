#include "common/text/narrow_decoding.h"

#include <atomic>

#include "common/text/ansi_text.h"

namespace wexal::text {
namespace {

std::atomic<platform::CodePage*> installedCodePage{nullptr};

}  // namespace

void SetNarrowCodePage(platform::CodePage* codePage) { installedCodePage.store(codePage, std::memory_order_release); }

std::wstring DecodeNarrow(std::string_view bytes) {
    // A NUL ends the text for the code page's converter; the bytes up to it
    // are all that a C string holds anyway.
    return FromAnsiBuffer(bytes.data(), bytes.size(), installedCodePage.load(std::memory_order_acquire));
}

std::string ToOneByteText(std::wstring_view text) {
    platform::CodePage* codePage = installedCodePage.load(std::memory_order_acquire);
    std::string bytes = ToByteText(text);
    if (codePage == nullptr) return bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        if (static_cast<uint32_t>(text[i]) <= 0xFF) continue;
        // Only an exact mapping counts: the byte must read back as the very
        // character, not as a best-fit look-alike.
        char byte[2] = {};
        std::wstring back;
        if (codePage->ToAnsi(&text[i], 1, byte, 1) == 1 && byte[0] != '\0' && codePage->FromAnsi(byte, &back) &&
            back.size() == 1 && back[0] == text[i]) {
            bytes[i] = byte[0];
        }
    }
    return bytes;
}

}  // namespace wexal::text
