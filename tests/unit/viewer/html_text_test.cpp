// Report text on the page: markup shows as text, and no character the
// report holds vanishes.
#include <gtest/gtest.h>

#include <string>

#include "viewer/html_text.h"
#include "viewer/utf8.h"

namespace wexal::viewer {
namespace {

// Checks two ways of making raw text showable: Html for report text that goes into markup,
// ShowableBytes for file names. Each HtmlCase pairs an input with its exact output and the two are
// compared whole, so a character that is dropped, doubled or escaped differently fails the case.
struct HtmlCase {
    // Ends up in the test's name through the lambda at the end of the table, so it must be unique
    // and made of letters, digits or underscores.
    const char* name;
    // A std::string and not a C string, so that a case can hold a NUL: NulAsPicture gives the
    // length 3 to keep the b behind it.
    std::string text;
    std::string html;
};

class HtmlEscaping : public ::testing::TestWithParam<HtmlCase> {};

TEST_P(HtmlEscaping, ShowsTheTextAsItIs) { EXPECT_EQ(Html(GetParam().text), GetParam().html); }

// A control's picture is U+2400 plus its code, so 01 becomes U+2401, but 7F has its own, U+2421.
// The C1 control U+009B shows its code point as one escape, not its two bytes C2 9B. Literals are
// split before a b or a 1 because a hex escape would swallow any hex digit that follows it.
INSTANTIATE_TEST_SUITE_P(Cases, HtmlEscaping,
                         ::testing::Values(HtmlCase{"Plain", "QW7411 r1.0", "QW7411 r1.0"},
                                           HtmlCase{"Markup", "<script>alert(1)</script>",
                                                    "&lt;script&gt;alert(1)&lt;/script&gt;"},
                                           HtmlCase{"AttributeBreakers", "\"x' onload=&", "&quot;x&#39; onload=&amp;"},
                                           HtmlCase{"Utf8Kept", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
                                                    "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
                                           // U+2401 and U+2421, the control pictures
                                           HtmlCase{"ControlsAsPictures",
                                                    std::string("a\x01"
                                                                "b\x7F",
                                                                4),
                                                    "a\xE2\x90\x81"
                                                    "b\xE2\x90\xA1"},
                                           HtmlCase{"NulAsPicture", std::string("a\0b", 3),
                                                    "a\xE2\x90\x80"
                                                    "b"},
                                           HtmlCase{"C1ControlAsByte",
                                                    "r\xC2\x9B"
                                                    "1",
                                                    "r\\x9B1"},
                                           HtmlCase{"NotUtf8AsBytes", "r\xE9\xFF", "r\\xE9\\xFF"},
                                           HtmlCase{"TabAndLineFeedKept", "a\tb\nc", "a\tb\nc"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A lone E9 is written out as an escape, while C3 A9, the same letter in valid UTF-8, stays as it
// is.
TEST(ShowableBytes, FileNamesKeepEveryByteVisible) {
    EXPECT_EQ(ShowableBytes("r\xE9.xml"), "r\\xE9.xml");
    EXPECT_EQ(ShowableBytes("caf\xC3\xA9.xml"), "caf\xC3\xA9.xml");
    // An overlong form and an encoded surrogate are not UTF-8.
    EXPECT_EQ(ShowableBytes("\xC0\xAF\xED\xA0\x80"), "\\xC0\\xAF\\xED\\xA0\\x80");
}

}  // namespace
}  // namespace wexal::viewer
