// Code pages for the tests, each an 8-bit encoding with a property a test
// needs: Latin-1 with a switch to fail, strict UTF-8 (a character may take
// several bytes, and bytes that are no UTF-8 fail), and lenient UTF-8 read
// as the Linux port reads it (a byte that is no UTF-8 stands for itself),
// with a guard that installs it for the 8-bit text of one test.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "common/text/narrow_decoding.h"
#include "platform/code_page.h"

namespace wexal::fakes {

// Latin-1 as the ANSI code page: characters above 255 have no mapping.
class LatinCodePage : public platform::CodePage {
public:
    long ToAnsi(const wchar_t* text, size_t length, char* out, size_t capacity) override {
        if (fail || length > capacity) return -1;
        for (size_t i = 0; i < length; ++i) {
            out[i] = static_cast<uint32_t>(text[i]) < 256 ? static_cast<char>(text[i]) : '?';
        }
        return static_cast<long>(length);
    }
    bool FromAnsi(const char* text, std::wstring* out) override {
        out->clear();
        for (const char* p = text; *p; ++p) out->push_back(static_cast<unsigned char>(*p));
        return true;
    }
    std::atomic<bool> fail{false};
};

// UTF-8 as the 8-bit text: tests see whether text went through the code
// page at all, and whether its byte count (not its character count) was
// checked.
class Utf8CodePage : public platform::CodePage {
public:
    long ToAnsi(const wchar_t* text, size_t length, char* out, size_t capacity) override {
        std::string bytes;
        for (size_t i = 0; i < length; ++i) {
            const auto code = static_cast<uint32_t>(text[i]);
            if (code < 0x80) {
                bytes.push_back(static_cast<char>(code));
            } else if (code < 0x800) {
                bytes.push_back(static_cast<char>(0xC0 | (code >> 6)));
                bytes.push_back(static_cast<char>(0x80 | (code & 0x3F)));
            } else {
                bytes.push_back(static_cast<char>(0xE0 | ((code >> 12) & 0x0F)));
                bytes.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
                bytes.push_back(static_cast<char>(0x80 | (code & 0x3F)));
            }
        }
        if (bytes.size() > capacity) return -1;
        bytes.copy(out, bytes.size());
        return static_cast<long>(bytes.size());
    }

    // Two- and three-byte sequences only; anything else fails.
    bool FromAnsi(const char* text, std::wstring* out) override {
        out->clear();
        for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p != 0;) {
            if (*p < 0x80) {
                out->push_back(*p++);
            } else if ((*p & 0xE0) == 0xC0 && (p[1] & 0xC0) == 0x80) {
                out->push_back(static_cast<wchar_t>(((p[0] & 0x1F) << 6) | (p[1] & 0x3F)));
                p += 2;
            } else if ((*p & 0xF0) == 0xE0 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
                out->push_back(static_cast<wchar_t>(((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F)));
                p += 3;
            } else {
                return false;
            }
        }
        return true;
    }
};

// Two-byte sequences only, which is all the tests use; any other byte
// decodes on its own, as the Linux port decodes a byte that is not UTF-8.
class LenientUtf8CodePage : public platform::CodePage {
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

// Installs the lenient UTF-8 code page for the 8-bit text while it lives:
// the reading a Linux locale (or a Windows system on code page 65001) gives
// the modem's strings.
class InstalledUtf8CodePage {
public:
    InstalledUtf8CodePage() { text::SetNarrowCodePage(&codePage_); }
    ~InstalledUtf8CodePage() { text::SetNarrowCodePage(nullptr); }
    InstalledUtf8CodePage(const InstalledUtf8CodePage&) = delete;
    InstalledUtf8CodePage& operator=(const InstalledUtf8CodePage&) = delete;

private:
    LenientUtf8CodePage codePage_;
};

}  // namespace wexal::fakes
