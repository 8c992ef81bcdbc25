// The report file's bytes for modem text under the real ANSI code page: a
// modem string is read in the code page (0x80 is the euro sign in
// Windows-1252), and the one-byte file must get back the byte it came from,
// whichever character the code page made of it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "common/text/narrow_decoding.h"
#include "platform/log_ports.h"
#include "run/report_sink.h"

namespace wexal::platform {
namespace {

class InstalledAnsiCodePage : public ::testing::Test {
protected:
    void SetUp() override { text::SetNarrowCodePage(&codePage_); }
    void TearDown() override { text::SetNarrowCodePage(nullptr); }

    SystemCodePage codePage_;
};

TEST_F(InstalledAnsiCodePage, EveryHighByteOfAModemStringGoesBackToTheSameByte) {
    std::string modemBytes;
    for (int byte = 0x80; byte <= 0xFF; ++byte) modemBytes.push_back(static_cast<char>(byte));
    const std::wstring decoded = text::DecodeNarrow(modemBytes);
    ASSERT_EQ(decoded.size(), modemBytes.size()) << "code page " << GetACP() << " is not a single-byte one";
    const std::string stored = run::ToReportFileBytes(decoded);
    ASSERT_EQ(stored.size(), modemBytes.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        EXPECT_EQ(static_cast<unsigned char>(stored[i]), static_cast<unsigned char>(modemBytes[i]))
            << "byte 0x" << std::hex << (0x80 + i) << " read as U+" << static_cast<unsigned>(decoded[i]);
    }
}

TEST_F(InstalledAnsiCodePage, OtherCharactersKeepTheirByteOrBecomeAQuestionMark) {
    if (GetACP() != 1252) GTEST_SKIP() << "the cases are those of code page 1252";
    struct Case {
        const char* name;
        std::wstring text;
        std::string bytes;
    };
    const Case cases[] = {
        {"below 256 its own value", L"\u00e9\u0080\u00ff", "\xE9\x80\xFF"},
        {"above 255, held by the code page", L"\u20ac\u2122\u0152", "\x80\x99\x8C"},
        {"only a best-fit look-alike", L"\u0100\u0107", "??"},
        {"not in the code page", L"\u4e2d\u0416", "??"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run::ToReportFileBytes(c.text), c.bytes);
    }
}

}  // namespace
}  // namespace wexal::platform
