// The XML report's text: every character comes out as ASCII that an XML
// parser reads back as the character itself, or as U+FFFD where XML 1.0
// cannot carry it. On Linux each case is parsed by libxml2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text/xml_text.h"
#include "fakes/fake_code_pages.h"
#include "reports/report_text.h"

#ifdef WEXAL_HAVE_LIBXML2
#include <libxml/parser.h>
#include <libxml/tree.h>
#endif

namespace wexal::reports {
namespace {

using text::XmlText;

// One row of the table: XmlText must turn input into written, and a parser must turn written into
// read. A replaced character makes read differ from input, so it is stored, not derived.
struct XmlCase {
    const char* name;
    std::wstring input;
    std::wstring written;  // what goes into the document
    std::u32string read;   // what a parser reads back
};

std::wstring Ascii(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::vector<XmlCase> Cases() {
    std::vector<XmlCase> cases = {
        {"plain ASCII", L"Quillmoor Wireless QW7411 1.0", L"Quillmoor Wireless QW7411 1.0", U"Quillmoor Wireless QW7411 1.0"},
        {"ampersand", L"AT&T", L"AT&amp;T", U"AT&T"},
        {"less than", L"a<b", L"a&lt;b", U"a<b"},
        {"greater than", L"a>b", L"a&gt;b", U"a>b"},
        {"double quote", L"say \"hi\"", L"say &quot;hi&quot;", U"say \"hi\""},
        {"apostrophe stays", L"it's", L"it's", U"it's"},
        {"tab stays", L"a\tb", L"a\tb", U"a\tb"},
        {"line feed stays", L"a\nb", L"a\nb", U"a\nb"},
        {"DEL stays", L"a\x7F" L"b", L"a\x7F" L"b", U"a\x7F" U"b"},
        {"registered sign", L"QW7411\u00AE", L"QW7411&#174;", U"QW7411\u00AE"},
        {"e acute", L"Caf\u00E9", L"Caf&#233;", U"Caf\u00E9"},
        {"euro sign", L"\u20AC5", L"&#8364;5", U"\u20AC5"},
        {"trade mark", L"X\u2122", L"X&#8482;", U"X\u2122"},
        {"replacement character itself", L"\uFFFD", L"&#65533;", U"\uFFFD"},
        {"U+FFFE", std::wstring(1, static_cast<wchar_t>(0xFFFE)), L"&#65533;", U"\uFFFD"},
        {"U+FFFF", std::wstring(1, static_cast<wchar_t>(0xFFFF)), L"&#65533;", U"\uFFFD"},
        {"lone high surrogate", std::wstring(1, static_cast<wchar_t>(0xD800)) + L"x", L"&#65533;x", U"\uFFFDx"},
        {"lone low surrogate", std::wstring(1, static_cast<wchar_t>(0xDFFF)), L"&#65533;", U"\uFFFD"},
        {"escaped path byte", std::wstring(1, static_cast<wchar_t>(0xDCE9)), L"&#65533;", U"\uFFFD"},
        {"ESC sequence", L"\x1B[2J1.0", L"&#65533;[2J1.0", U"\uFFFD[2J1.0"},
        {"NUL", std::wstring(1, L'\0'), L"&#65533;", U"\uFFFD"},
    };
#if WCHAR_MAX > 0xFFFF
    // A 32-bit wchar_t holds U+1F600 in one unit, so the reference is its decimal value, 128512.
    // 0x110000 lies one past the last code point and becomes U+FFFD.
    cases.push_back({"beyond the BMP", std::wstring(1, static_cast<wchar_t>(0x1F600)), L"&#128512;", U"\U0001F600"});
    cases.push_back({"beyond Unicode", std::wstring(1, static_cast<wchar_t>(0x110000)), L"&#65533;", U"\uFFFD"});
#else
    // With 16-bit units the pair must be joined first: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600,
    // which is 128512. In the wrong order each half is a lone surrogate, hence two replacements.
    cases.push_back({"surrogate pair", L"\xD83D\xDE00", L"&#128512;", U"\U0001F600"});
    cases.push_back({"pair in the wrong order", L"\xDE00\xD83D", L"&#65533;&#65533;", U"\uFFFD\uFFFD"});
#endif
    // Below 0x20 XML 1.0 allows just tab, line feed and carriage return. The other 29 controls
    // must be replaced, as not even a numeric reference may carry them.
    for (uint32_t c = 0; c < 0x20; ++c) {
        if (c == 0x09 || c == 0x0A || c == 0x0D) continue;
        cases.push_back({"control character", std::wstring(1, static_cast<wchar_t>(c)), L"&#65533;", U"\uFFFD"});
    }
    // These 128 characters are legal in XML but not ASCII, so they are written as references
    // numbered 128 to 255, not replaced.
    for (uint32_t c = 0x80; c <= 0xFF; ++c) {
        cases.push_back({"8-bit character", std::wstring(1, static_cast<wchar_t>(c)),
                         Ascii("&#" + std::to_string(c) + ";"), std::u32string(1, static_cast<char32_t>(c))});
    }
    return cases;
}

#ifdef WEXAL_HAVE_LIBXML2
// Brings the expected text into the form libxml2 returns. Surrogates need no branch, as the
// table's read column holds U+FFFD in their place.
std::string Utf8(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            // For U+00AE, 0xAE >> 6 is 2, giving 0xC2, and the low six bits give 0xAE. Shifts bind
            // tighter than & and |, so the first expression needs no inner parentheses.
            out.push_back(static_cast<char>(0xC0 | c >> 6));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | c >> 12));
            out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | c >> 18));
            out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// The element's text as libxml2 reads it (UTF-8), or a note that the
// document did not parse.
std::string ParsedElementText(const std::wstring& written) {
    std::string document = "<?xml version=\"1.0\"?>\r\n<v>";
    for (wchar_t c : written) {
        // Checked before the cast to char, which would otherwise cut 0x20AC down to one byte and
        // hide the mistake.
        if (static_cast<uint32_t>(c) > 0x7F) return "not ASCII";
        document.push_back(static_cast<char>(c));
    }
    document += "</v>";
    xmlDocPtr doc = xmlReadMemory(document.data(), static_cast<int>(document.size()), "case.xml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc == nullptr) return "does not parse";
    xmlChar* content = xmlNodeGetContent(xmlDocGetRootElement(doc));
    // The content is a copy the caller owns, so it is taken into a string before it and the
    // document are freed.
    std::string text = content != nullptr ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    xmlFreeDoc(doc);
    return text;
}
#endif

TEST(XmlText, EveryCharacterIsWrittenAsAsciiThatParsesBackToIt) {
    for (const XmlCase& c : Cases()) {
        const std::wstring written = XmlText(c.input);
        // Many rows share a name, so the message adds the first code unit in hex; this needs every
        // input to have at least one character.
        EXPECT_EQ(written, c.written) << c.name << " U+" << std::hex << static_cast<uint32_t>(c.input[0]);
#ifdef WEXAL_HAVE_LIBXML2
        EXPECT_EQ(ParsedElementText(written), Utf8(c.read))
            << c.name << " U+" << std::hex << static_cast<uint32_t>(c.input[0]);
#endif
    }
}

TEST(XmlValue, ModemBytesReadThroughTheInstalledCodePage) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string withoutCodePage;
        std::string withUtf8;
    };
    const Case cases[] = {
        {"ASCII", "QW7411", "QW7411", "QW7411"},
        {"UTF-8 registered sign", "QW7411\xC2\xAE", "QW7411&#194;&#174;", "QW7411&#174;"},
        {"Latin-1 byte, invalid UTF-8", "Caf\xE9", "Caf&#233;", "Caf&#233;"},
        {"controls", "1.0\x1B[2J\x01", "1.0&#65533;[2J&#65533;", "1.0&#65533;[2J&#65533;"},
        {"reserved", "A&B", "A&amp;B", "A&amp;B"},
    };
    // Must run before the code page is installed: until then each byte stands for the character of
    // the same number, so C2 AE gives 194 and 174. With UTF-8 the two bytes are one character,
    // 174, while a lone E9, invalid there, still reads as 233.
    for (const Case& c : cases) EXPECT_EQ(XmlValue(c.bytes), c.withoutCodePage) << c.name;
    const fakes::InstalledUtf8CodePage utf8;
    for (const Case& c : cases) EXPECT_EQ(XmlValue(c.bytes), c.withUtf8) << c.name;
}

TEST(XmlValue, WideValuesUseTheSameWriter) {
    EXPECT_EQ(XmlValue(std::wstring_view(L"Caf\u00E9 GmbH & Co")), L"Caf&#233; GmbH &amp; Co");
}

}  // namespace
}  // namespace wexal::reports
