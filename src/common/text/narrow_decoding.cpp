#include "common/text/narrow_decoding.h"

#include <atomic>

namespace wexal::text {
namespace {

std::atomic<platform::CodePage*> installedCodePage{nullptr};

std::wstring ByteForByte(std::string_view bytes) {
    std::wstring text;
    text.reserve(bytes.size());
    for (const char byte : bytes) text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(byte)));
    return text;
}

}  // namespace

void SetNarrowCodePage(platform::CodePage* codePage) { installedCodePage.store(codePage, std::memory_order_release); }

std::wstring DecodeNarrow(std::string_view bytes) {
    platform::CodePage* codePage = installedCodePage.load(std::memory_order_acquire);
    // A NUL ends the text for the code page's converter; the bytes up to it
    // are all that a C string holds anyway.
    const std::string_view text = bytes.substr(0, bytes.find('\0'));
    std::wstring decoded;
    if (codePage == nullptr || !codePage->FromAnsi(std::string(text).c_str(), &decoded)) return ByteForByte(text);
    return decoded;
}

}  // namespace wexal::text
