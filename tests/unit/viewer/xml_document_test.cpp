// The strict reader of the report's XML: what it accepts, and the line and
// reason it gives for what it refuses.
#include <gtest/gtest.h>

#include <string>

#include "viewer/xml_document.h"

namespace wexal::viewer {
namespace {

TEST(XmlDocument, ReadsElementsAttributesAndTextAsTheToolWritesThem) {
    const XmlDocument document = ReadXmlDocument(
        "<?xml version=\"1.0\"?>\r\n<WWANDevice>\r\n\t<IMEI>359072061234567</IMEI>\r\n"
        "\t<SingnalStrengths>\r\n\t\t<SS LTERssi=\"-62\" "
        "LteRsrp=\"-93\"/>\r\n\n\t</SingnalStrengths>\r\n</WWANDevice>");
    // The fault's message is read only when the assertion fails, which is when a fault exists to
    // read it from.
    ASSERT_FALSE(document.fault) << document.fault->message;
    ASSERT_TRUE(document.root);
    const XmlElement& root = *document.root;
    EXPECT_EQ(root.name, "WWANDevice");
    EXPECT_EQ(root.line, 2);
    ASSERT_EQ(root.children.size(), 2u);
    EXPECT_EQ(root.children[0].text, "359072061234567");
    EXPECT_EQ(root.children[0].line, 3);
    // at() throws on an empty list, which fails the test, where operator[] would be undefined
    // behaviour.
    const XmlElement& ss = root.children[1].children.at(0);
    EXPECT_EQ(ss.line, 5);
    ASSERT_NE(ss.Attribute("LteRsrp"), nullptr);
    EXPECT_EQ(*ss.Attribute("LteRsrp"), "-93");
    // An attribute that is not there gives a null pointer, not an empty value, so callers must
    // check before they dereference.
    EXPECT_EQ(ss.Attribute("LteSnr"), nullptr);
}

struct TextCase {
    const char* name;
    std::string document;
    std::string text;  // of the document's element, UTF-8
};

class XmlText : public ::testing::TestWithParam<TextCase> {};

// One element per document keeps the comparison to the root's own text. The result is UTF-8
// whatever the encoding of the input.
TEST_P(XmlText, DecodesAsTheWriterMeantIt) {
    const XmlDocument document = ReadXmlDocument(GetParam().document);
    ASSERT_FALSE(document.fault) << document.fault->message;
    EXPECT_EQ(document.root->text, GetParam().text);
}

// The references cover two, three and four byte results: &#233; becomes C3 A9, &#x20AC; becomes E2
// 82 AC and &#128512; becomes F0 9F 98 80. With neither a declaration nor a byte order mark, the
// byte E9 is taken as U+00E9 and also comes out as C3 A9. Both \r\n and a lone \r turn into one
// line feed. A comment leaves no trace, while CDATA joins the text around it with its '<' and '&'
// untouched.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlText,
    ::testing::Values(
        TextCase{"PredefinedEntities", "<a>AT&amp;T &lt;b&gt; &quot;q&quot; &apos;</a>", "AT&T <b> \"q\" '"},
        TextCase{"CharacterReferences", "<a>&#233;&#x20AC;&#128512;&#65533;</a>",
                 "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD"},
        // The report file holds one byte per character.
        TextCase{"ByteAbove127WithoutEncodingIsThatCharacter", "<a>caf\xE9</a>", "caf\xC3\xA9"},
        TextCase{"DeclaredUtf8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>caf\xC3\xA9</a>", "caf\xC3\xA9"},
        TextCase{"WindowsLineEndsReadAsLineFeeds", "<a>x\r\ny\rz</a>", "x\ny\nz"},
        TextCase{"CommentsAndCData", "<a><!-- note -->x<![CDATA[<&>]]>y</a>", "x<&>y"},
        TextCase{"ByteOrderMarkMeansUtf8", "\xEF\xBB\xBF<a>\xE2\x82\xAC</a>", "\xE2\x82\xAC"}),
    [](const auto& info) { return std::string(info.param.name); });

struct FaultCase {
    const char* name;
    // A std::string rather than a pointer, so that a document can hold NUL bytes.
    std::string document;
    int line;
    std::string message;  // a part of it
};

// Builds a single well-formed tag with the names b0 to b99999. They all differ, so the check for
// an attribute given twice cannot fire, and the limit on their number is what must refuse the tag.
std::string ManyAttributes() {
    std::string element = "<a";
    for (int i = 0; i < 100000; ++i) {
        element += " b";
        element += std::to_string(i);
        element += "=\"\"";
    }
    element += "/>";
    return element;
}

class XmlFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(XmlFaults, NameTheLineAndTheReason) {
    const XmlDocument document = ReadXmlDocument(GetParam().document);
    // Has to be an assertion that stops the test, since the lines below dereference the fault.
    ASSERT_TRUE(document.fault);
    EXPECT_EQ(document.fault->line, GetParam().line);
    EXPECT_NE(document.fault->message.find(GetParam().message), std::string::npos) << document.fault->message;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XmlFaults,
    ::testing::Values(
        FaultCase{"Truncated", "<?xml version=\"1.0\"?>\r\n<WWANDevice>\r\n\t<SingnalStrengths>\r\n\t\t<SS LTE", 4,
                  "the file ends inside the start tag of <SS>"},
        FaultCase{"EndsInsideAnElement", "<WWANDevice>\n<IMEI>1</IMEI>\n", 3,
                  "the file ends inside <WWANDevice> (opened at line 1)"},
        FaultCase{"WrongEndTag", "<a>\n<b>\n</a>", 3, "</a> closes <b>, which was opened at line 2"},
        FaultCase{"UnknownEntity", "<a>\n&nbsp;</a>", 2, "&nbsp; is not one XML defines"},
        FaultCase{"BareAmpersand", "<a>AT&T</a>", 1, "'&' that starts no entity"},
        FaultCase{"ReferenceToNoCharacter", "<a>&#1;</a>", 1, "&#1; names no XML character"},
        FaultCase{"NulBytesOfAFileCutShort", std::string("<a>\nx\0\0\0", 8), 2, "NUL byte"},
        FaultCase{"ControlCharacter", "<a>\x01</a>", 1, "U+0001 is not allowed"},
        FaultCase{"DocumentTypeRefused", "<!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>", 1, "document type declaration"},
        FaultCase{"AttributeTwice", "<a b=\"1\" b=\"2\"/>", 1, "the attribute b is given twice"},
        FaultCase{"AttributesWithoutEnd", ManyAttributes(), 1, "more attributes than a report's"},
        FaultCase{"UnquotedAttribute", "<a b=1/>", 1, "expected a quoted value of b"},
        FaultCase{"NotUtf8AsDeclared", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>\xE9</a>", 2, "not UTF-8"},
        FaultCase{"UnknownEncoding", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>", 1, "encoding UTF-16"},
        FaultCase{"TextAfterTheElement", "<a/>\njunk", 2, "more after the end of the document's element"},
        FaultCase{"NoElement", "<?xml version=\"1.0\"?>\r\n", 2, "holds no element"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XmlDocument, ACutShortDocumentKeepsWhatCameBeforeTheCut) {
    const XmlDocument document =
        ReadXmlDocument("<WWANDevice>\n<IMEI>1</IMEI>\n<SingnalStrengths>\n<SS GsmRssi=\"-70\"/>\n<SS GsmRssi=\"-7");
    ASSERT_TRUE(document.fault);
    EXPECT_EQ(document.fault->line, 5);
    ASSERT_TRUE(document.root);
    ASSERT_EQ(document.root->children.size(), 2u);
    EXPECT_EQ(document.root->children[0].text, "1");
    const XmlElement& samples = document.root->children[1];
    ASSERT_EQ(samples.children.size(), 1u);  // the element cut inside its start tag is not kept
    EXPECT_EQ(*samples.children[0].Attribute("GsmRssi"), "-70");
}

TEST(XmlDocument, NestingFarDeeperThanAReportIsRefused) {
    std::string deep;
    for (int i = 0; i < 200000; ++i) deep += "<a>\n";
    const XmlDocument document = ReadXmlDocument(deep);
    ASSERT_TRUE(document.fault);
    EXPECT_EQ(document.fault->line, 33);
    EXPECT_NE(document.fault->message.find("nested deeper"), std::string::npos);
    // The levels read before the limit remain available, as they do for a document cut short.
    EXPECT_TRUE(document.root);
}

}  // namespace
}  // namespace wexal::viewer
