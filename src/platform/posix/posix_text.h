// Conversions between the program's wide text and the locale's bytes.
//
// Linux names (paths, arguments, environment values) are bytes that need not
// be valid in the locale's encoding. So that such a name still opens the file
// it names, FromNativeName turns a byte that does not decode into the
// character U+DC80 + byte (a lone low surrogate, which no valid text holds),
// and every encoding below turns that character back into the same byte.
#pragma once

#include <string>
#include <string_view>

namespace wexal::platform {

// What a character becomes when the locale cannot encode it.
enum class Unencodable {
    kQuestionMark,  // text for people: '?'
    kByteBelow256,  // names: a code point below 256 as that byte, others '?'
};

// Appends the text in the locale's encoding; U+DC80 + b becomes the byte b.
void AppendNativeText(std::wstring_view text, Unencodable rule, std::string* out);
// A wide path as the locale's bytes; gives back the bytes of every FromNativeName result.
std::string ToNativePath(const std::wstring& path);
// Decodes a name; a byte that does not decode becomes U+DC80 + byte.
std::wstring FromNativeName(const std::string& bytes);
// Decodes text meant for people (the ANSI code page's rule): a byte that does
// not decode becomes the character of the same code, U+0080 to U+00FF.
std::wstring FromNativeBytes(const std::string& bytes);

// True for the characters FromNativeName makes of undecodable bytes.
inline bool IsEscapedByte(wchar_t c) { return c >= 0xDC80 && c <= 0xDCFF; }
// The byte such a character stands for.
inline char EscapedByte(wchar_t c) { return static_cast<char>(c - 0xDC00); }

}  // namespace wexal::platform
