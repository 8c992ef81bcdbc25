// The 8-bit line: the bytes must be those the whole text converted at once
// would give, however it was written in pieces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text/ansi_line.h"
#include "common/text/format.h"
#include "fakes/fake_code_pages.h"

namespace wexal::text {
namespace {

// The tests' UTF-8, recording each text it is handed. `keepsAscii` says
// whether the line may copy ASCII past it.
class RecordingCodePage : public fakes::Utf8CodePage {
public:
    long ToAnsi(const wchar_t* text, size_t length, char* out, size_t capacity) override {
        // Recorded before the failure check, so a refused text is listed as well. Each call adds
        // one entry, which is what lets the tests see how the text was split.
        calls.emplace_back(text, length);
        if (fail) return -1;
        return Utf8CodePage::ToAnsi(text, length, out, capacity);
    }
    bool KeepsAscii() const override { return keepsAscii; }

    static std::string Encode(std::wstring_view text) {
        fakes::Utf8CodePage utf8;
        // UTF-8 needs at most four bytes for a character, so this is room enough; the count ToAnsi
        // returns then trims the string.
        std::string bytes(4 * text.size(), '\0');
        bytes.resize(static_cast<size_t>(utf8.ToAnsi(text.data(), text.size(), bytes.data(), bytes.size())));
        return bytes;
    }

    bool keepsAscii = true;
    bool fail = false;
    std::vector<std::wstring> calls;
};

// Room for a line of `limit` characters, written by each test's own steps.
struct Line {
    explicit Line(platform::CodePage* codePage, size_t limit = 100)
        : bytes(4 * limit), run(limit), line(codePage, bytes.data(), bytes.size(), run.data(), limit) {}
    std::string Text() const { return std::string(line.data(), line.size()); }
    // Both buffers must stay declared before line: members are initialised in declaration order,
    // and line is given pointers into them.
    std::vector<char> bytes;
    std::vector<wchar_t> run;
    AnsiLine line;
};

// Checks the calls as well as the bytes, since splitting a run could still give the right bytes in
// UTF-8. The hyphen between two Chinese characters ends the first run, so two calls are expected,
// while a run continued by the next piece must arrive as one.
TEST(AnsiLine, BytesAreTheWholeTextsAndEachRunOfOtherCharactersIsConvertedInOnePiece) {
    struct Case {
        const char* name;
        std::vector<std::wstring> pieces;  // appended one after the other
        std::vector<std::wstring> runs;    // what the code page is handed
    };
    const Case cases[] = {
        {"ASCII never reaches the code page", {L"GetSignalStrength: ", L"rCode = 0"}, {}},
        {"a run inside ASCII", {L"caf\u00e9 ok"}, {L"\u00e9"}},
        {"runs at both ends", {L"\u4e2d-\u6587"}, {L"\u4e2d", L"\u6587"}},
        {"a run over two pieces stays one", {L"a\u00e9", L"\u00e8b"}, {L"\u00e9\u00e8"}},
        {"a run the line ends in", {L"x", L"\u00fc\u00fc"}, {L"\u00fc\u00fc"}},
        {"nothing at all", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingCodePage codePage;
        Line line(&codePage);
        std::wstring whole;
        for (const std::wstring& piece : c.pieces) {
            line.line.Append(piece.data(), piece.size());
            whole += piece;
        }
        ASSERT_TRUE(line.line.Finish());
        EXPECT_EQ(line.Text(), RecordingCodePage::Encode(whole));
        EXPECT_EQ(line.line.units(), whole.size());
        EXPECT_EQ(codePage.calls, c.runs);
    }
}

TEST(AnsiLine, ACodePageThatMayChangeAsciiIsHandedTheWholeText) {
    RecordingCodePage codePage;
    codePage.keepsAscii = false;
    Line line(&codePage);
    line.line.AppendAscii("stamp ", 6);
    line.line.Append(L"caf\u00e9", 4);
    ASSERT_TRUE(line.line.Finish());
    // The ASCII stamp and the wide text must arrive together, as one call of 10 characters,
    // because this page may not be bypassed even for ASCII.
    EXPECT_EQ(codePage.calls, std::vector<std::wstring>{L"stamp caf\u00e9"});
    EXPECT_EQ(line.Text(), "stamp caf\xc3\xa9");
}

// With a limit of 5, "ab" takes two places and three of the four accented letters fill the rest;
// the fourth and the line end are dropped. That leaves 5 units but 2 + 3 * 2 = 8 bytes. Being cut
// is not a failure, so Finish still succeeds.
TEST(AnsiLine, TheCutCountsWideCharactersNotBytes) {
    RecordingCodePage codePage;
    Line line(&codePage, 5);
    line.line.AppendAscii("ab", 2);
    line.line.Append(L"\u00e9\u00e9\u00e9\u00e9", 4);
    line.line.AppendAscii("\r\n", 2);
    ASSERT_TRUE(line.line.Finish());
    EXPECT_TRUE(line.line.truncated());
    EXPECT_EQ(line.line.units(), 5u);
    EXPECT_EQ(line.Text(), "ab\xc3\xa9\xc3\xa9\xc3\xa9");
}

TEST(AnsiLine, ARunTheCodePageRefusesLosesTheLineUnlessItIsTakenBack) {
    RecordingCodePage codePage;
    Line line(&codePage);
    line.line.AppendAscii("head ", 5);
    // Taken after "head ", so rewinding keeps those five characters.
    const AnsiLine::Mark mark = line.line.Here();
    codePage.fail = true;
    line.line.Append(L"\u00e9", 1);
    line.line.AppendAscii(" tail", 5);
    // The ASCII appended after the refused run does not hide the failure.
    EXPECT_FALSE(line.line.Finish());
    // Drops the refused run and " tail" and clears the failure. The page is still set to fail, but
    // "again" is ASCII and never reaches it, so the second Finish succeeds.
    line.line.Rewind(mark);
    line.line.AppendAscii("again", 5);
    EXPECT_TRUE(line.line.Finish());
    EXPECT_EQ(line.Text(), "head again");
}

// Three wide characters give three bytes: U+00E9 becomes E9, U+4E2D is above 255 and becomes a
// question mark, and z stays as it is.
TEST(AnsiLine, WithoutACodePageEachCharacterBelow256IsItsByte) {
    Line line(nullptr);
    line.line.Append(L"\u00e9\u4e2dz", 3);
    ASSERT_TRUE(line.line.Finish());
    EXPECT_EQ(line.Text(), "\xe9?z");
}

// The formatter writes the line as it writes wide text: for every kind of
// conversion the bytes are the wide result's, converted.
TEST(AnsiLine, FormattedTextIsTheWideResultConverted) {
    const char narrow[] = "QW7411";
    const unsigned char high[] = {0xE9, 'x', 0};
    const std::wstring umlauts = L"\u00fc\u00f6";
    struct Case {
        const wchar_t* format;
        std::vector<FormatArg> args;
    };
    const Case cases[] = {
        {L"GetSignalStrength: rCode = %u, RSSI %d dBm, band %s", {0u, -71, L"LTE B3"}},
        {L"%s|%S|%S", {umlauts, narrow, high}},
        {L"0x%08x %X %#o %+d|% d|%05d|%llx", {3u, 0xABCDu, 8u, 5, 5, -42, 0xFEDCBA9876543210ull}},
        {L"[%5s][%-5s][%.2s][%5d][%.0d]", {L"\u00e9b", L"ab", L"\u00e9bc", -12, 0}},
        {L"%.6f|%08.2f|%c|%c", {12.5, -3.14159, L'Z', static_cast<int32_t>(0xE9)}},
        {L"%s 100%% \u00e9t\u00e9", {static_cast<const wchar_t*>(nullptr)}},
    };
    // The expected bytes are derived from FormatToBuffer, so a new case needs only a format and
    // its arguments. Both sides have room for 200 characters; a longer result would fail the Ok
    // checks.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.format)));
        RecordingCodePage codePage;
        Line line(&codePage, 200);
        EXPECT_EQ(FormatInto(line.line, c.format, c.args.data(), c.args.size()), FormatStatus::Ok);
        ASSERT_TRUE(line.line.Finish());
        wchar_t wide[200];
        size_t length = 0;
        ASSERT_EQ(FormatToBuffer(wide, 200, &length, c.format, c.args.data(), c.args.size()), FormatStatus::Ok);
        EXPECT_EQ(line.Text(), RecordingCodePage::Encode(std::wstring_view(wide, length)));
    }
}

TEST(AnsiLine, FormattedTextIsCutWhereTheWideTextIs) {
    RecordingCodePage codePage;
    Line line(&codePage, 7);
    const FormatArg args[] = {FormatArg(L"ab\u00e9defghij")};
    EXPECT_EQ(FormatInto(line.line, L"%s", args, 1), FormatStatus::Truncated);
    ASSERT_TRUE(line.line.Finish());
    // The literal is split because a hex escape takes in every hex digit that follows; joined, d,
    // e and f would become part of the escape.
    EXPECT_EQ(line.Text(), "ab\xc3\xa9" "defg");
}

}  // namespace
}  // namespace wexal::text
