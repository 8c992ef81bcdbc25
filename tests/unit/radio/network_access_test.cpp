/*
 * Checks the text and XML that a report writes for one modem read. The signal strength tests load
 * a Reading into the modem double with AnswerReading, build either report class with MakeReport
 * and compare the console output; the FTM tests do the same with one raw level and an optional
 * threshold. The expectation has to be set before the report call, because the modem double is
 * strict. Both report classes are used through the same base interface, so a case picks its format
 * with one flag.
 */
#include "radio/network_access.h"

#include <gtest/gtest.h>

#include "fakes/fake_files.h"
#include "radio/signal_strength_info.h"
#include "radio_test_bench.h"

namespace wexal::radio {
namespace {

using ::testing::_;
using ::testing::DoAll;
using ::testing::Return;
using ::testing::SetArgPointee;
using testing::RadioTestBench;

using Reading = SignalStrengthInfo;

// Prepares exactly one read; a second sample needs another call. The reading is captured by value,
// so a temporary may be passed.
void AnswerReading(fakes::MockModem& modem, const Reading& r, uint32_t rc = 0) {
    EXPECT_CALL(modem, VelGetSignalStrengthInfo)
        .WillOnce([r, rc](int8_t* cdmaRssi, int32_t* cdmaEcio, int8_t* hdrRssi, int32_t* hdrEcio, int32_t* hdrSinr,
                          int32_t* hdrIo, int8_t* gsmRssi, int8_t* wcdmaRssi, int32_t* wcdmaEcio, int8_t* lteRssi,
                          int8_t* lteRsrq, int32_t* lteRsrp, int32_t* lteSnr) {
            // The caller zeroes every value first; a read that fills nothing relies on that.
            EXPECT_EQ(0, *cdmaRssi + *cdmaEcio + *hdrRssi + *hdrEcio + *hdrSinr + *hdrIo + *gsmRssi + *wcdmaRssi +
                             *wcdmaEcio + *lteRssi + *lteRsrq + *lteRsrp + *lteSnr);
            *cdmaRssi = r.cdmaRssi;
            *cdmaEcio = r.cdmaEcio;
            *hdrRssi = r.hdrRssi;
            *hdrEcio = r.hdrEcio;
            *hdrSinr = r.hdrSinr;
            *hdrIo = r.hdrIo;
            *gsmRssi = r.gsmRssi;
            *wcdmaRssi = r.wcdmaRssi;
            *wcdmaEcio = r.wcdmaEcio;
            *lteRssi = r.lteRssi;
            *lteRsrq = r.lteRsrq;
            *lteRsrp = r.lteRsrp;
            *lteSnr = r.lteSnr;
            // The values are delivered even when rc reports a failure, which lets a test check
            // that they are then ignored.
            return rc;
        });
}

Reading EveryTechnology() {
    Reading r;
    r.lteRssi = -62;
    r.lteRsrq = -9;
    r.lteRsrp = 65456;       // 0xFFB0: -80 in its low 16 bits
    r.lteSnr = 0x7FFF000C;   // the high bits are not part of the value
    r.gsmRssi = -71;
    r.wcdmaRssi = -80;
    r.wcdmaEcio = -12;
    r.cdmaRssi = 90;         // unsigned-looking values keep their sign
    r.cdmaEcio = -3;
    r.hdrRssi = -100;
    r.hdrEcio = -4;
    r.hdrSinr = 9;
    r.hdrIo = -105;
    return r;
}

std::unique_ptr<CNetworkAccess> MakeReport(bool xml, RadioTestBench& bench) {
    if (xml) return std::make_unique<CNetworkAccessXml>(bench.modem, bench.clock);
    return std::make_unique<CNetworkAccess>(bench.modem, bench.clock);
}

struct SampleCase {
    const char* name;
    Reading reading;
    bool xml;
    bool timestamp;
    std::wstring expected;
};

class SampleLines : public ::testing::TestWithParam<SampleCase> {};

TEST_P(SampleLines, WritesOneLinePerTechnologyWithAReading) {
    const SampleCase& c = GetParam();
    RadioTestBench bench;
    AnswerReading(bench.modem, c.reading);
    // A reading that yields no line still counts as completed; a nonzero code from the modem is
    // what gives kReportReadFailed.
    EXPECT_EQ(kReportCompleted, MakeReport(c.xml, bench)->GetSignalStrength(bench.sink, c.timestamp));
    EXPECT_EQ(c.expected, bench.console.output);
}

Reading OnlyLte() {
    // A fresh Reading is all zero, so the technologies not set here count as absent.
    Reading r;
    r.lteRssi = -62;
    r.lteRsrq = -9;
    r.lteRsrp = -93;
    r.lteSnr = 120;
    return r;
}

// Leaves all RSSI values at zero while other values are set, to show that those do not bring up a
// line by themselves.
Reading EcioWithoutRssi() {
    Reading r;
    r.cdmaEcio = -5;
    r.hdrEcio = -6;
    r.hdrSinr = 3;
    r.wcdmaEcio = -7;
    r.lteRsrp = -90;
    return r;
}

Reading OnlyGsm(int8_t rssi) {
    Reading r;
    r.gsmRssi = rssi;
    return r;
}

// Lines come in the order LTE, GSM, WCDMA, CDMA, HDR. In text form the date changes more than the
// prefix: LTE has Rssi==-62 without it and Rssi=-62 with it, and GSM swaps its colon and tabs for
// an equals sign. Date parts are written without leading zeros, as in 2024/3/5 9:7:3.
INSTANTIATE_TEST_SUITE_P(
    Radio, SampleLines,
    ::testing::Values(
        SampleCase{"LteText", OnlyLte(), false, false, L"  LTE Rssi==-62 LteRsrp=-93 LteRsrq=-9 LteSnr=120\r\n"},
        SampleCase{"AllText", EveryTechnology(), false, false,
                   L"  LTE Rssi==-62 LteRsrp=-80 LteRsrq=-9 LteSnr=12\r\n"
                   L"  GSM Rssi:\t\t-71\r\n"
                   L"  WcdmaRssi=-80 WcdmaEcio=-12\r\n"
                   L"  CdmaRssi=90 CdmaEcio=-3\r\n"
                   L"  HdrRssi=-100 HdrEcio=-4 HdrSinr=9 HdrIo=-105\r\n"},
        SampleCase{"AllTextDated", EveryTechnology(), false, true,
                   L"  DateTime=\"2024/3/5 9:7:3\" LTE Rssi=-62 LteRsrp=-80 LteRsrq=-9 LteSnr=12\r\n"
                   L"  DateTime=\"2024/3/5 9:7:3\" GSM Rssi=-71\r\n"
                   L"  DateTime=\"2024/3/5 9:7:3\" WcdmaRssi=-80 WcdmaEcio=-12\r\n"
                   L"  DateTime=\"2024/3/5 9:7:3\" CdmaRssi=90 CdmaEcio=-3\r\n"
                   L"  DateTime=\"2024/3/5 9:7:3\" HdrRssi=-100 HdrEcio=-4 HdrSinr=9 HdrIo=-105\r\n"},
        SampleCase{"AllXml", EveryTechnology(), true, false,
                   L"\t\t<SS LTERssi=\"-62\" LteRsrp=\"-80\" LteRsrq=\"-9\" LteSnr=\"12\"/>\r\n"
                   L"\t\t<SS GsmRssi=\"-71\"/>\r\n"
                   L"\t\t<SS WcdmaRssi=\"-80\" WcdmaEcio=\"-12\"/>\r\n"
                   L"\t\t<SS CdmaRssi=\"90\" CdmaEcio=\"-3\"/>\r\n"
                   L"\t\t<SS HdrRssi=\"-100\" HdrEcio=\"-4\" HdrSinr=\"9\" HdrIo=\"-105\"/>\r\n"},
        SampleCase{"AllXmlDated", EveryTechnology(), true, true,
                   L"\t\t<SS DateTime=\"2024/3/5 9:7:3\" LTERssi=\"-62\" LteRsrp=\"-80\" LteRsrq=\"-9\" LteSnr=\"12\"/>\r\n"
                   L"\t\t<SS DateTime=\"2024/3/5 9:7:3\" GsmRssi=\"-71\"/>\r\n"
                   L"\t\t<SS DateTime=\"2024/3/5 9:7:3\" WcdmaRssi=\"-80\" WcdmaEcio=\"-12\"/>\r\n"
                   L"\t\t<SS DateTime=\"2024/3/5 9:7:3\" CdmaRssi=\"90\" CdmaEcio=\"-3\"/>\r\n"
                   L"\t\t<SS DateTime=\"2024/3/5 9:7:3\" HdrRssi=\"-100\" HdrEcio=\"-4\" HdrSinr=\"9\" HdrIo=\"-105\"/>\r\n"},
        SampleCase{"AllZero", Reading{}, false, true, L""},
        SampleCase{"AllZeroXml", Reading{}, true, false, L""},
        SampleCase{"OnlyRssiZeroMarksAbsence", EcioWithoutRssi(), false, false, L""},
        SampleCase{"NegativeRssi", OnlyGsm(-128), false, false, L"  GSM Rssi:\t\t-128\r\n"},
        SampleCase{"PositiveRssi", OnlyGsm(1), true, false, L"\t\t<SS GsmRssi=\"1\"/>\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SignalStrengthSample, FailedReadWritesTheFailureLineOnly) {
    struct Case {
        bool xml;
        uint32_t rc;
        const wchar_t* expected;
    };
    // The code is printed as a signed number, so 0xFFFFFFFF shows as -1; the XML form leaves it
    // out. Neither form carries a date, though a timestamp is requested.
    const Case cases[] = {
        {false, 5, L"  Failed to get Signal Strength Info (error code: 5).\r\n"},
        {false, 0xFFFFFFFFu, L"  Failed to get Signal Strength Info (error code: -1).\r\n"},
        {true, 5, L"\t<SignalStrength>Failed to get Signal Strength</SignalStrength>\r\n"},
    };
    for (const Case& c : cases) {
        RadioTestBench bench;
        AnswerReading(bench.modem, EveryTechnology(), c.rc);  // values delivered with a failure are not shown
        EXPECT_EQ(kReportReadFailed, MakeReport(c.xml, bench)->GetSignalStrength(bench.sink, true));
        EXPECT_EQ(c.expected, bench.console.output);
    }
}

TEST(SignalStrengthSample, EveryLineOfOneSampleCarriesTheSameTime) {
    RadioTestBench bench;
    // Local time follows the calendar time, which moves on every time it is read.
    fakes::FakeClock clock;
    clock.now = 1709629620;  // second 0 of a minute
    clock.nowStep = 1;
    // Local time is counted from this pair: a time read at 1709629620, 3 seconds earlier, comes
    // out as 09:07:00, and the next one, a second later, as 09:07:01.
    clock.localAt = 1709629623;  // 09:07:03, the clock's local time
    CNetworkAccess report(bench.modem, clock);
    AnswerReading(bench.modem, EveryTechnology());
    report.GetSignalStrength(bench.sink, true);
    // Set only after the first read: gMock tries the newest expectation first and keeps it active
    // once used, so with both set up front the second read would hit it again and fail.
    AnswerReading(bench.modem, EveryTechnology());
    report.GetSignalStrength(bench.sink, true);
    ASSERT_EQ(10u, bench.console.writes.size());
    // Reading the time per line would give seconds 0 to 4 within the first sample. The closing
    // quote in the search keeps 9:7:1 from matching 9:7:10.
    for (size_t i = 0; i < 5; ++i) EXPECT_NE(std::wstring::npos, bench.console.writes[i].find(L"9:7:0\""));
    for (size_t i = 5; i < 10; ++i) EXPECT_NE(std::wstring::npos, bench.console.writes[i].find(L"9:7:1\""));
}

TEST(SignalStrengthSample, FailedLocalTimeShowsZeroDateAndMinusOneTime) {
    RadioTestBench bench;
    // A failed conversion does not suppress the line: the date parts fall to 0 and the time parts
    // to -1.
    bench.clock.localTimeWorks = false;
    AnswerReading(bench.modem, OnlyGsm(-70));
    CNetworkAccess(bench.modem, bench.clock).GetSignalStrength(bench.sink, true);
    EXPECT_EQ(L"  DateTime=\"0/0/0 -1:-1:-1\" GSM Rssi=-70\r\n", bench.console.output);
}

TEST(SignalStrengthSample, LinesGoToTheOutputFileToo) {
    RadioTestBench bench;
    fakes::FakeFiles files;
    ASSERT_TRUE(bench.sink.OpenFile(files, L"report.txt"));
    AnswerReading(bench.modem, OnlyGsm(-70));
    CNetworkAccess(bench.modem, bench.clock).GetSignalStrength(bench.sink, false);
    AnswerReading(bench.modem, Reading{}, 3);
    CNetworkAccess(bench.modem, bench.clock).GetSignalStrength(bench.sink, false);
    bench.sink.CloseFile();
    EXPECT_EQ("  GSM Rssi:\t\t-70\r\n  Failed to get Signal Strength Info (error code: 3).\r\n",
              files.files[L"report.txt"]);
}

struct FtmCase {
    const char* name;
    // A signed level in tenths, carried in the unsigned type of the modem call.
    uint32_t raw;
    // Empty asks for the level itself, anything else for the verdict.
    std::wstring threshold;
    bool xml;
    bool timestamp;
    std::wstring expected;
};

class FtmLines : public ::testing::TestWithParam<FtmCase> {};

TEST_P(FtmLines, WritesTheLevelInWholeUnitsOrTheVerdict) {
    const FtmCase& c = GetParam();
    RadioTestBench bench;
    // The output value has to be zero when the modem is called. Argument index 5 counts from zero
    // and means that sixth parameter.
    EXPECT_CALL(bench.modem, VelNasGetRssiFtm(1u, 3u, 66u, 850, 4u, ::testing::Pointee(0u)))
        .WillOnce(DoAll(SetArgPointee<5>(c.raw), Return(0u)));
    EXPECT_EQ(kReportCompleted,
              MakeReport(c.xml, bench)->GetSignalStrengthFtm(bench.sink, 1, 3, 66, 850, 4, c.threshold, c.timestamp));
    EXPECT_EQ(c.expected, bench.console.output);
}

// -655 becomes 0xFFFFFD71, whose low 16 bits read as a signed number give -655 again.
constexpr uint32_t Raw(int32_t tenths) { return static_cast<uint32_t>(tenths); }

// The low 16 bits are taken as signed and the tenths dropped toward zero: 0xFCE6 is 64742 - 65536
// = -794 and gives -79, while -5 gives 0. A level at or below the limit passes. The limit may have
// leading blanks and trailing text, and abc counts as 0. XML without a date is bare text because
// the sweep output puts the element around it.
INSTANTIATE_TEST_SUITE_P(
    Radio, FtmLines,
    ::testing::Values(
        FtmCase{"TruncatesNegative", Raw(-655), L"", false, false, L"   SignalStrength=-65 \r\n"},
        FtmCase{"TruncatesPositive", Raw(7), L"", false, false, L"   SignalStrength=0 \r\n"},
        FtmCase{"TruncatesTowardZero", Raw(-5), L"", false, false, L"   SignalStrength=0 \r\n"},
        FtmCase{"OnlyLow16Bits", 0x0001FCE6u /* low half -794 */, L"", false, false, L"   SignalStrength=-79 \r\n"},
        FtmCase{"TextDated", Raw(-655), L"", false, true, L"   SignalStrength=-65 DateTime=\"2024/3/5 9:7:3\"\r\n"},
        FtmCase{"AboveLimitFails", Raw(-655), L"-70", false, false, L"   SignalStrength=Fail \r\n"},
        FtmCase{"AtLimitPasses", Raw(-700), L"-70", false, false, L"   SignalStrength=Pass \r\n"},
        FtmCase{"BelowLimitPasses", Raw(-759), L"-70", false, false, L"   SignalStrength=Pass \r\n"},
        FtmCase{"LimitWithBlanks", Raw(-700), L"  -70dB", false, false, L"   SignalStrength=Pass \r\n"},
        FtmCase{"NoNumberZeroPasses", Raw(-9), L"abc", false, false, L"   SignalStrength=Pass \r\n"},
        FtmCase{"NoNumberPositiveFails", Raw(15), L"abc", false, false, L"   SignalStrength=Fail \r\n"},
        FtmCase{"VerdictDated", Raw(-655), L"-70", false, true,
                L"   SignalStrength=Fail DateTime=\"2024/3/5 9:7:3\"\r\n"},
        FtmCase{"XmlLevelIsBareText", Raw(-655), L"", true, false, L"-65"},
        FtmCase{"XmlVerdictIsBareText", Raw(-655), L"-60", true, false, L"Pass"},
        FtmCase{"XmlLevelDated", Raw(-655), L"", true, true,
                L"\r\n\t\t<SS SignalStrength=\"-65\" DateTime=\"2024/3/5 9:7:3\"/>"},
        FtmCase{"XmlVerdictDated", Raw(-655), L"-70", true, true,
                L"\r\n\t\t<SS SignalStrength=\"Fail\" DateTime=\"2024/3/5 9:7:3\"/>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FtmMeasurement, FailedReadWritesTheFailureText) {
    for (bool xml : {false, true}) {
        RadioTestBench bench;
        // -655 arrives together with the failure code 1, so a level or a verdict in the output
        // would show that the code was ignored.
        EXPECT_CALL(bench.modem, VelNasGetRssiFtm).WillOnce(DoAll(SetArgPointee<5>(Raw(-655)), Return(1u)));
        EXPECT_EQ(kReportReadFailed,
                  MakeReport(xml, bench)->GetSignalStrengthFtm(bench.sink, 0, 0, 1, 10, 0, L"-70", true));
        // The XML text has no line end, since in a sweep the closing tag follows it directly.
        EXPECT_EQ(xml ? L"\r\n\t\tFailed to get Signal Strength FTM" : L"  Failed to get Signal Strength FTM.\r\n",
                  bench.console.output);
    }
}

TEST(FtmMeasurement, PassesTheWholeChannelAndBand) {
    RadioTestBench bench;
    // Bandwidth 6 goes through for mode 4, as the report does not filter it; limiting bandwidths
    // to LTE happens when the selections are made. -1 truncates to 0 and is shown without a sign.
    EXPECT_CALL(bench.modem, VelNasGetRssiFtm(0u, 4u, 65535u, -2000000000, 6u, _))
        .WillOnce(DoAll(SetArgPointee<5>(Raw(-1)), Return(0u)));
    CNetworkAccess(bench.modem, bench.clock).GetSignalStrengthFtm(bench.sink, 0, 4, 65535, -2000000000, 6, L"", false);
    EXPECT_EQ(L"   SignalStrength=0 \r\n", bench.console.output);
}

}  // namespace
}  // namespace wexal::radio
