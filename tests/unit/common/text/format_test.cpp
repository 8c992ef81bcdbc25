#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "common/text/format.h"
#include "common/text/number.h"

namespace wexal::text {
namespace {

TEST(Format, WindowsWidePrintfMeanings) {
    const char narrow[] = "QW7411";
    const unsigned char high[] = {0xE9, 'x', 0};
    struct Case {
        std::wstring got;
        std::wstring expected;
    };
    const Case cases[] = {
        {Format(L"%s|%S", L"wide", narrow), L"wide|QW7411"},
        {Format(L"%S", high), L"\u00e9x"},  // 8-bit text maps byte for byte
        {Format(L"%d %i", -5, INT32_MIN), L"-5 -2147483648"},
        {Format(L"%u", 0xFFFFFFFFu), L"4294967295"},
        {Format(L"%i", 0xFFFFFFFFu), L"-1"},  // a 32-bit value read as signed
        {Format(L"0x%08x", 3u), L"0x00000003"},
        {Format(L"%X", 0xABCDu), L"ABCD"},
        {Format(L"%02u:%02u:%02u.%03u", 9u, 7u, 3u, 5u), L"09:07:03.005"},
        {Format(L"[%2u]", 7u), L"[ 7]"},
        {Format(L"[%-4d]", 7), L"[7   ]"},
        {Format(L"%llu", 18446744073709551615ull), L"18446744073709551615"},
        {Format(L"%.6f", 12.5), L"12.500000"},
        {Format(L"%08.2f|%08.2f", 3.14159, -3.14159), L"00003.14|-0003.14"},  // precision keeps a double's zero fill
        {Format(L"%08.3d", 7), L"     007"},                                 // but drops an integer's
        {Format(L"%#x|%#X|%o|%#o|%#x", 255u, 255u, 8u, 8u, 0u), L"0xff|0XFF|10|010|0"},
        {Format(L"[%.0d][%5s][%-5s][%5d]", 0, L"ab", L"ab", -12), L"[][   ab][ab   ][  -12]"},
        {Format(L"%+d|% d|%05d|%llx", 5, 5, -42, 0xFEDCBA9876543210ull), L"+5| 5|-0042|fedcba9876543210"},
        {Format(L"100%%"), L"100%"},
        {Format(L"%c", L'Z'), L"Z"},
        {Format(L"%s", static_cast<const wchar_t*>(nullptr)), L"(null)"},
        {Format(L"%.3s", L"abcdef"), L"abc"},
        {Format(L"%hs and %ls", narrow, L"w"), L"QW7411 and w"},
        {Format(L"%d", static_cast<int8_t>(-80)), L"-80"},  // small types promote as in C
        {Format(L"%d", true), L"1"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

// Collects mismatches instead of failing the test, for the cases that provoke them.
class MismatchRecorder {
public:
    MismatchRecorder() {
        count_ = 0;
        SetFormatErrorHandler(&Record);
    }
    ~MismatchRecorder();
    int count() const { return count_; }

private:
    static void Record(const wchar_t*, const char*) { ++count_; }
    static int count_;
};
int MismatchRecorder::count_ = 0;

void FailOnFormatErrorAgain(const wchar_t*, const char* reason) { ADD_FAILURE() << "bad format: " << reason; }
MismatchRecorder::~MismatchRecorder() { SetFormatErrorHandler(&FailOnFormatErrorAgain); }

TEST(Format, ArgumentThatDoesNotFitItsConversionIsReportedNotRead) {
    struct Case {
        std::wstring got;
        std::wstring expected;
    };
    MismatchRecorder recorder;
    const Case cases[] = {
        {Format(L"a%sb", "narrow"), L"ab"},     // %s wants wide text
        {Format(L"a%Sb", L"wide"), L"ab"},      // %S wants 8-bit text
        {Format(L"a%db", L"text"), L"ab"},      // a string for a number
        {Format(L"a%db", 5ull), L"ab"},          // 64 bits for a 32-bit conversion
        {Format(L"a%llub", 5u), L"ab"},          // 32 bits for a 64-bit conversion
        {Format(L"a%fb", 5), L"ab"},             // an int for a double
        {Format(L"a%d%db", 5), L"a5b"},          // missing argument
        {Format(L"a%qb"), L"a%qb"},              // unknown conversion is shown as written
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
    EXPECT_EQ(recorder.count(), 8);
}

// Keeps every reason the formatter gives, in order.
class ReasonRecorder {
public:
    ReasonRecorder() {
        reasons_.clear();
        SetFormatErrorHandler(&Record);
    }
    ~ReasonRecorder() { SetFormatErrorHandler(&FailOnFormatErrorAgain); }
    static std::vector<std::string> Take() { return std::exchange(reasons_, {}); }

private:
    static void Record(const wchar_t*, const char* reason) { reasons_.emplace_back(reason); }
    static std::vector<std::string> reasons_;
};
std::vector<std::string> ReasonRecorder::reasons_;

TEST(Format, StatusAndReasonsOfAFormatThatDoesNotFitItsArguments) {
    struct Case {
        const wchar_t* format;
        std::vector<FormatArg> args;
        std::wstring text;
        FormatStatus status;
        std::vector<std::string> reasons;
    };
    const Case cases[] = {
        {L"%I64u|%hd|%hhd|%lc|%C|%hc|%wc", {FormatArg(5ull), FormatArg(0x18000), FormatArg(0x1FF), FormatArg(L'w'),
                                          FormatArg(0x141), FormatArg(0x142), FormatArg(0x263A)},
         L"5|-32768|-1|w|A|B|\u263A", FormatStatus::Ok, {}},
        {nullptr, {}, L"", FormatStatus::Ok, {}},
        {L"a%", {}, L"a", FormatStatus::BadFormat, {"format ends inside a conversion"}},
        {L"a%-08.3ll", {FormatArg(1ull)}, L"a", FormatStatus::BadFormat, {"format ends inside a conversion"}},
        {L"%d", {FormatArg(1), FormatArg(2)}, L"1", FormatStatus::BadFormat, {"more arguments than conversions"}},
        {nullptr, {FormatArg(1)}, L"", FormatStatus::BadFormat, {"more arguments than conversions"}},
        // A mismatch keeps its argument for the next conversion, and no
        // second complaint about the arguments left over follows.
        {L"%s|%d|%d", {FormatArg(7), FormatArg(8)}, L"|7|8", FormatStatus::BadFormat,
         {"argument is not a wide string"}},
        {L"%d|%S", {FormatArg(L"w")}, L"|", FormatStatus::BadFormat,
         {"argument is not an integer of this width", "argument is not an 8-bit string"}},
        {L"%c%f%q%d", {}, L"%q", FormatStatus::BadFormat,
         {"missing argument", "missing argument", "unknown conversion", "missing argument"}},
        {L"%5.1q|%d", {FormatArg(3)}, L"%5.1q|3", FormatStatus::BadFormat, {"unknown conversion"}},
        {L"%c", {FormatArg(1.5)}, L"", FormatStatus::BadFormat, {"argument is not a character"}},
    };
    for (const Case& c : cases) {
        ReasonRecorder recorder;
        wchar_t buffer[64];
        size_t length = 99;
        const FormatStatus status =
            FormatToBuffer(buffer, 64, &length, c.format, c.args.data(), c.args.size());
        const std::wstring format = c.format ? c.format : L"(null)";
        SCOPED_TRACE(std::string(format.begin(), format.end()));
        EXPECT_EQ(std::wstring(buffer, length), c.text);
        EXPECT_EQ(buffer[length], L'\0');
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(ReasonRecorder::Take(), c.reasons);
    }
}

TEST(Format, LineIsCutAt254Characters) {
    const std::wstring longText(300, L'x');
    const std::wstring line = FormatLine(L"%s\r\n", longText);
    EXPECT_EQ(line, std::wstring(254, L'x'));

    wchar_t buffer[8];
    size_t length = 0;
    const FormatArg args[] = {FormatArg(L"abcdefghij")};
    EXPECT_EQ(FormatToBuffer(buffer, 8, &length, L"%s", args, 1), FormatStatus::Truncated);
    EXPECT_EQ(length, 7u);
    EXPECT_EQ(std::wstring(buffer), L"abcdefg");
    // Plain text is cut at the same place.
    EXPECT_EQ(FormatToBuffer(buffer, 8, &length, L"abcdefghij", nullptr, 0), FormatStatus::Truncated);
    EXPECT_EQ(std::wstring(buffer), L"abcdefg");
    EXPECT_EQ(FormatToBuffer(buffer, 8, &length, L"abcdefg", nullptr, 0), FormatStatus::Ok);
    EXPECT_EQ(length, 7u);
}

TEST(Format, LongResultIsNotCutByFormat) {
    const std::wstring big(5000, L'y');
    EXPECT_EQ(Format(L"<%s>", big), L"<" + big + L">");
}

TEST(Number, WToIReadsLikeTheCRunTime) {
    struct Case {
        const wchar_t* text;
        int32_t expected;
    };
    const Case cases[] = {
        {L"10", 10},           {L"  -3", -3},       {L"+7x", 7},         {L"abc", 0},
        {L"", 0},              {L"12|3", 12},       {L"99999999999", INT32_MAX},
        {L"-99999999999", INT32_MIN},               {L"\t42", 42},       {L"- 4", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(WToI(c.text), c.expected) << "text: " << std::string(c.text, c.text + wcslen(c.text));
}

TEST(Number, ParseLeadingInt32RefusesNoDigitsAndOverflow) {
    struct Case {
        const wchar_t* text;
        bool ok;
        int32_t value;
    };
    const Case cases[] = {
        {L"6", true, 6},          {L" 12abc", true, 12},      {L"-2147483648", true, INT32_MIN},
        {L"2147483647", true, INT32_MAX}, {L"2147483648", false, 0}, {L"-2147483649", false, 0},
        {L"abc", false, 0},       {L"", false, 0},            {L"-", false, 0},
    };
    for (const Case& c : cases) {
        int32_t value = 12345;
        EXPECT_EQ(ParseLeadingInt32(c.text, &value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
}

}  // namespace
}  // namespace wexal::text
