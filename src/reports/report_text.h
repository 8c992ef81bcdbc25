// Helpers for the values the device report prints: values for the XML
// document, and cutting values so a line that would not fit its buffer keeps
// its fixed text (closing tags, line end) whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace wexal::reports {

// A value as XML element text: ASCII only (text::XmlText).
std::wstring XmlValue(std::wstring_view text);
// An 8-bit modem string, read as every "%S" reads it (text::DecodeNarrow),
// as XML element text for a "%S" of the report's formats.
std::string XmlValue(std::string_view modemBytes);

// Shares the room a line buffer leaves after fixedLength characters of
// fixed text among the values: when they do not fit, every value longer
// than an even share is cut to it (never inside an entity or character
// reference &...;).
void FitValues(size_t fixedLength, const std::vector<std::string*>& values);
void FitValues(size_t fixedLength, const std::vector<std::wstring*>& values);

}  // namespace wexal::reports

#include "common/text/format.h"

namespace wexal::reports {

// A report line whose values (all of one string type) are cut, if need be,
// so the line's own text survives the line buffer whole.
template <class S, class... Rest>
std::wstring FittedLine(const wchar_t* format, S value, Rest... rest) {
    const size_t fixedLength = text::Format(format, S(), Rest()...).size();
    FitValues(fixedLength, std::vector<S*>{&value, &rest...});
    return text::FormatLine(format, value, rest...);
}

}  // namespace wexal::reports
