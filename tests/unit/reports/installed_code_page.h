// A UTF-8 code page installed for the 8-bit text of one test: the reading
// a Linux locale (or a Windows system on code page 65001) gives the modem's
// strings.
#pragma once

#include <string>

#include "common/text/narrow_decoding.h"
#include "platform/code_page.h"

namespace wexal::reports::testing {

// Two-byte sequences only, which is all the tests use; any other byte
// decodes on its own, as the Linux port decodes a byte that is not UTF-8.
class Utf8ModemCodePage : public platform::CodePage {
public:
    long ToAnsi(const wchar_t*, size_t, char*, size_t) override { return -1; }
    bool FromAnsi(const char* text, std::wstring* out) override {
        out->clear();
        const auto* bytes = reinterpret_cast<const unsigned char*>(text);
        for (size_t i = 0; bytes[i] != 0; ++i) {
            if ((bytes[i] & 0xE0) == 0xC0 && (bytes[i + 1] & 0xC0) == 0x80) {
                out->push_back(static_cast<wchar_t>((bytes[i] & 0x1F) << 6 | (bytes[i + 1] & 0x3F)));
                ++i;
            } else {
                out->push_back(bytes[i]);
            }
        }
        return true;
    }
};

class InstalledUtf8CodePage {
public:
    InstalledUtf8CodePage() { text::SetNarrowCodePage(&codePage_); }
    ~InstalledUtf8CodePage() { text::SetNarrowCodePage(nullptr); }
    InstalledUtf8CodePage(const InstalledUtf8CodePage&) = delete;
    InstalledUtf8CodePage& operator=(const InstalledUtf8CodePage&) = delete;

private:
    Utf8ModemCodePage codePage_;
};

}  // namespace wexal::reports::testing
