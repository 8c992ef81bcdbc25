// How the tool reads the 8-bit text the modem library hands it: in the
// run's ANSI code page, as the Windows wide printf reads "%S" (on Linux the
// locale's encoding). A byte that is not valid there reads on its own as the
// character of the same value (U+0080-U+00FF), so nothing is dropped. Before
// a code page is installed, and in runs without one, every byte reads that
// way.
//
// Every "%S" of the formatter reads its text through here, and so does every
// report that decodes a modem string itself: one string prints one way in
// the whole report and the log.
#pragma once

#include <string>
#include <string_view>

#include "platform/code_page.h"

namespace wexal::text {

// Installed once at start, before any other thread runs; null removes it.
// The code page must outlive every later call.
void SetNarrowCodePage(platform::CodePage* codePage);

std::wstring DecodeNarrow(std::string_view bytes);

// Text for a file of one byte per character: a character below 256 is the
// byte of its value; a character above that the installed code page holds in
// one byte is that byte, so a modem string read through DecodeNarrow goes
// back to the bytes it came from (the Windows-1252 euro sign, U+20AC, is
// 0x80 again); any other character is '?'.
std::string ToOneByteText(std::wstring_view text);

}  // namespace wexal::text
