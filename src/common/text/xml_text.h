// Text for the XML report document. Station scripts read the report with
// ordinary XML parsers, and the report file stores one byte per character,
// so a value goes into the document as plain ASCII: the reserved characters
// as entities, every character above 127 as a numeric character reference
// ("&#233;"), and each character XML 1.0 does not allow (control characters
// other than TAB, LF and CR, lone surrogates, U+FFFE and U+FFFF) as the
// replacement character U+FFFD ("&#65533;"). ASCII text without reserved
// characters comes out unchanged.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wexal::text {

// What a character XML cannot carry is written as.
constexpr char32_t kXmlSubstitute = 0xFFFD;

// The longest reference XmlText writes ("&#1114111;").
constexpr size_t kLongestXmlReference = 10;

// UTF-16 surrogate pairs (wchar_t on Windows) are read as the one character
// they encode.
std::wstring XmlText(std::wstring_view text);

}  // namespace wexal::text
