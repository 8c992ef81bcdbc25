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

}  // namespace wexal::text
