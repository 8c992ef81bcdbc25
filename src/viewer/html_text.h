// Text from a report as HTML: the characters HTML reserves become
// references, so modem text such as "<script>" shows as text and runs
// nothing, and a character without a glyph shows as a visible stand-in
// (control characters as their control pictures, "\xHH" for C1 controls
// and for bytes that are not UTF-8), so nothing a report holds is hidden.
#pragma once

#include <string>
#include <string_view>

namespace wexal::viewer {

// Fit for element text and for quoted attribute values alike.
void AppendHtml(std::string* out, std::string_view text);
std::string Html(std::string_view text);

}  // namespace wexal::viewer
