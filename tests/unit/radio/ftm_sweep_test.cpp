/*
 * Drives whole sweeps from command line tokens and checks which combinations reach the modem, in
 * what order, and what is written. SweepRun is set up first, tests adjust its doubles, and Run
 * then fills the recorded measurements and power modes that the expectations read. A run asks for
 * mode 2, measures, and asks for mode 0 at the end, even when entry failed or a key cut the
 * measuring short.
 */
#include "radio/ftm_sweep.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_files.h"
#include "radio_test_bench.h"

namespace wexal::radio {
namespace {

using ::testing::_;
using ::testing::Return;
using testing::RadioTestBench;
using testing::Switches;

// Runs a sweep over the doubles and records what reached the modem.
struct SweepRun {
    // The results are handed out by call order, not by mode: the first answers entry into FTM, the
    // second the exit. 1 means success; the failure tests use 2.
    explicit SweepRun(std::vector<int32_t> powerResults = {1, 1}) : powerResults_(std::move(powerResults)) {
        // The default answer of -655 is shown as -65. The lambda keeps this, so a SweepRun has to
        // stay where it was built.
        ON_CALL(bench.modem, VelNasGetRssiFtm)
            .WillByDefault([this](uint32_t a, uint32_t m, uint32_t b, int32_t c, uint32_t w, uint32_t* rssi) {
                measured.push_back(std::to_string(a) + " " + std::to_string(m) + " " + std::to_string(b) + " " +
                                   std::to_string(c) + " " + std::to_string(w));
                *rssi = static_cast<uint32_t>(-655);
                return 0u;
            });
        // The modem is a strict mock, for which a default action alone does not permit a call.
        // This expectation does, and a test can override it with a newer one.
        EXPECT_CALL(bench.modem, VelNasGetRssiFtm).Times(::testing::AnyNumber());
    }

    void Run(const std::vector<std::wstring>& tokens, bool xml = false, bool timestamp = false) {
        RunFtmSweep(
            Switches(tokens), bench.sink, xml, timestamp,
            [this](int32_t mode) {
                powerModes.push_back(mode);
                // The mode was stored just before, so the call count minus one is the index; a
                // third call would make at() throw.
                return powerResults_.at(powerModes.size() - 1);
            },
            slot, bench.ports);
    }

    RadioTestBench bench;
    // Receives the report object of the sweep and stays null when FTM could not be entered.
    // Declared after bench, it is destroyed before the doubles.
    std::unique_ptr<CNetworkAccess> slot;
    std::vector<std::string> measured;  // "antenna mode band channel bandwidth"
    std::vector<int32_t> powerModes;

private:
    std::vector<int32_t> powerResults_;
};

struct OrderCase {
    const char* name;
    std::vector<std::wstring> tokens;
    std::vector<std::string> measured;
};

class SweepOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(SweepOrder, MeasuresEachSelectedCombinationOnceInOrder) {
    SweepRun run;
    run.Run(GetParam().tokens);
    EXPECT_EQ(GetParam().measured, run.measured);
    // FTM is entered and left whatever was measured.
    EXPECT_EQ((std::vector<int32_t>{2, 0}), run.powerModes);
    // One pause of 1000 follows each measurement, the last one included.
    EXPECT_EQ(std::vector<uint32_t>(GetParam().measured.size(), 1000u), run.bench.clock.sleeps);
}

// Antenna is the outermost loop, then mode, band, channel and bandwidth. In Mixed each antenna
// gives 2 bands x 2 channels x 1 = 4 measurements in mode 0 and 2 x 2 x 2 = 8 in mode 3, so 24 in
// all. A negative number after -cha is taken as its value, whereas -cha straight after -bnd leaves
// the band empty.
INSTANTIATE_TEST_SUITE_P(
    Radio, SweepOrder,
    ::testing::Values(
        OrderCase{"One", {L"-ant", L"1", L"-mod", L"2", L"-bnd", L"5", L"-cha", L"100"}, {"1 2 5 100 0"}},
        OrderCase{"LteWithoutBandwidth", {L"-ant", L"*", L"-mod", L"3", L"-bnd", L"2", L"-cha", L"850"}, {}},
        OrderCase{"Mixed",
                  {L"-ant", L"*", L"-mod", L"0|3", L"-bnd", L"1|2", L"-cha", L"10|20", L"-bw", L"2|4"},
                  {"0 0 1 10 0", "0 0 1 20 0", "0 0 2 10 0", "0 0 2 20 0",                //
                   "0 3 1 10 2", "0 3 1 10 4", "0 3 1 20 2", "0 3 1 20 4",                //
                   "0 3 2 10 2", "0 3 2 10 4", "0 3 2 20 2", "0 3 2 20 4",                //
                   "1 0 1 10 0", "1 0 1 20 0", "1 0 2 10 0", "1 0 2 20 0",                //
                   "1 3 1 10 2", "1 3 1 10 4", "1 3 1 20 2", "1 3 1 20 4",                //
                   "1 3 2 10 2", "1 3 2 10 4", "1 3 2 20 2", "1 3 2 20 4"}},
        OrderCase{"BandEndAlone", {L"-ant", L"0", L"-mod", L"1", L"-bnd", L"255", L"-cha", L"10"}, {}},
        OrderCase{"ChannelEndAlone", {L"-ant", L"0", L"-mod", L"1", L"-bnd", L"3", L"-cha", L"65535"}, {}},
        OrderCase{"BandEndInside", {L"-ant", L"0", L"-mod", L"1", L"-bnd", L"3|255|4", L"-cha", L"10"}, {"0 1 3 10 0"}},
        OrderCase{"TrailingBar",
                  {L"-ant", L"0", L"-mod", L"1", L"-bnd", L"1|2|", L"-cha", L"10"},
                  {"0 1 1 10 0", "0 1 2 10 0", "0 1 0 10 0"}},
        OrderCase{"StarBand", {L"-ant", L"0", L"-mod", L"1", L"-bnd", L"*", L"-cha", L"-5"}, {"0 1 0 -5 0"}},
        OrderCase{"NoSuchAntenna", {L"-ant", L"2", L"-mod", L"1", L"-bnd", L"3", L"-cha", L"10"}, {}},
        OrderCase{"NoSuchMode", {L"-ant", L"0", L"-mod", L"7", L"-bnd", L"3", L"-cha", L"10"}, {}},
        OrderCase{"EmptyBand", {L"-ant", L"0", L"-mod", L"1", L"-bnd", L"-cha", L"10"}, {}},
        OrderCase{"BandwidthIgnoredOutsideLte",
                  {L"-ant", L"0", L"-mod", L"4", L"-bnd", L"3", L"-cha", L"10", L"-bw", L"*"},
                  {"0 4 3 10 0"}},
        OrderCase{"AllLteBandwidths",
                  {L"-ant", L"1", L"-mod", L"3", L"-bnd", L"7", L"-cha", L"3100", L"-bw", L"*"},
                  {"1 3 7 3100 0", "1 3 7 3100 1", "1 3 7 3100 2", "1 3 7 3100 3", "1 3 7 3100 4", "1 3 7 3100 5",
                   "1 3 7 3100 6"}}),
    [](const auto& info) { return std::string(info.param.name); });

const std::vector<std::wstring> kTwoMeasurements = {L"-ant", L"*", L"-mod", L"2", L"-bnd", L"5", L"-cha", L"100"};

TEST(FtmSweep, PendingKeyEndsTheSweepAfterTheMeasurementInProgress) {
    struct Case {
        int keyPendingFrom;
        size_t measurements;
    };
    // The key is looked for after a measurement and before its pause. Pending from the first
    // check, it leaves 1 measurement and no pause; from the second, 2 and 1. 0 stands for no key,
    // giving 2 and 2.
    for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{0, 2}}) {
        SweepRun run;
        run.bench.console.keyPendingFrom = c.keyPendingFrom;
        run.Run(kTwoMeasurements);
        EXPECT_EQ(c.measurements, run.measured.size());
        // No pause after the measurement a key ended; FTM is still left.
        EXPECT_EQ(c.keyPendingFrom == 0 ? c.measurements : c.measurements - 1, run.bench.clock.sleeps.size());
        EXPECT_EQ((std::vector<int32_t>{2, 0}), run.powerModes);
    }
}

TEST(FtmSweep, TextBlocksRepeatTheHeading) {
    SweepRun run;
    run.Run(kTwoMeasurements);
    EXPECT_EQ(L"===== Signal strength FTM =====\r\n"
              L"  Antenna: 0 Mode: 2 Band: 5 Channel: 100 Bandwidth: 0\r\n"
              L"   SignalStrength=-65 \r\n"
              L"===== Signal strength FTM =====\r\n"
              L"  Antenna: 1 Mode: 2 Band: 5 Channel: 100 Bandwidth: 0\r\n"
              L"   SignalStrength=-65 \r\n",
              run.bench.console.output);
    // The cast also gives null for an empty slot, so it takes the second check to prove that a
    // report exists and is the plain text one.
    EXPECT_EQ(nullptr, dynamic_cast<CNetworkAccessXml*>(run.slot.get()));
    EXPECT_NE(nullptr, run.slot);
}

TEST(FtmSweep, XmlBlockWithThresholdIsOneLine) {
    SweepRun run;
    fakes::FakeFiles files;
    ASSERT_TRUE(run.bench.sink.OpenFile(files, L"r.xml"));
    run.Run({L"-ant", L"0", L"-mod", L"3", L"-bnd", L"66", L"-cha", L"66786", L"-bw", L"5", L"-th", L"-70"}, true);
    // files is declared after run and is destroyed first, so the sink has to let go of it here.
    run.bench.sink.CloseFile();
    const char* expected = "\t<SingnalStrengthFTM Antenna=\"0\" Mode=\"3\" Band=\"66\" Channel=\"66786\" Bandwidth=\"5\">"
                           "Fail</SingnalStrengthFTM>\r\n";
    EXPECT_EQ(expected, files.files[L"r.xml"]);
    EXPECT_NE(nullptr, dynamic_cast<CNetworkAccessXml*>(run.slot.get()));
}

TEST(FtmSweep, ThresholdOnlyFromANonEmptyValue) {
    const std::vector<std::wstring> base = {L"-ant", L"0", L"-mod", L"1", L"-bnd", L"1", L"-cha", L"10"};
    struct Case {
        std::vector<std::wstring> extra;
        const wchar_t* line;
    };
    // -65 lies above -66 and fails; equal to the limit it passes. A -th without a value counts as
    // no threshold.
    const Case cases[] = {
        {{}, L"   SignalStrength=-65 \r\n"},
        {{L"-th"}, L"   SignalStrength=-65 \r\n"},
        {{L"-th", L"-66"}, L"   SignalStrength=Fail \r\n"},
        {{L"-th", L"-65"}, L"   SignalStrength=Pass \r\n"},
    };
    for (const Case& c : cases) {
        SweepRun run;
        std::vector<std::wstring> tokens = base;
        tokens.insert(tokens.end(), c.extra.begin(), c.extra.end());
        run.Run(tokens);
        EXPECT_EQ(c.line, run.bench.console.writes.back());
    }
}

TEST(FtmSweep, FailedMeasurementDoesNotEndTheSweep) {
    SweepRun run;
    // gMock tries the newest expectation first: antenna 0 gets the failure code 4, while antenna 1
    // does not match and falls back to the recording default. The failed call is therefore missing
    // from measured, and the test compares the output instead.
    EXPECT_CALL(run.bench.modem, VelNasGetRssiFtm(0u, _, _, _, _, _)).WillOnce(Return(4u));
    run.Run(kTwoMeasurements, true);
    EXPECT_EQ(L"\t<SingnalStrengthFTM Antenna=\"0\" Mode=\"2\" Band=\"5\" Channel=\"100\" Bandwidth=\"0\">"
              L"\r\n\t\tFailed to get Signal Strength FTM</SingnalStrengthFTM>\r\n"
              L"\t<SingnalStrengthFTM Antenna=\"1\" Mode=\"2\" Band=\"5\" Channel=\"100\" Bandwidth=\"0\">"
              L"-65</SingnalStrengthFTM>\r\n",
              run.bench.console.output);
}

TEST(FtmSweep, FailedEntryMeasuresNothingAndStillLeavesFtm) {
    struct Case {
        bool xml;
        const wchar_t* output;
    };
    const Case cases[] = {
        {false, L"====== SingnalStrengthFTM ======\n  Failed to set the device to FTM"},
        {true, L"\t<SingnalStrengthFTM>\n\t\tFailed to set the device to FTM</SingnalStrengthFTM>\r\n"},
    };
    for (const Case& c : cases) {
        // Entry answers 2, so the slot stays empty, yet mode 0 is still requested.
        SweepRun run({2, 1});
        run.Run(kTwoMeasurements, c.xml);
        EXPECT_TRUE(run.measured.empty());
        EXPECT_EQ((std::vector<int32_t>{2, 0}), run.powerModes);
        EXPECT_EQ(c.output, run.bench.console.output);
        EXPECT_EQ(nullptr, run.slot);
    }
}

TEST(FtmSweep, FailedExitIsReported) {
    SweepRun run({1, 2});
    // The key stops the sweep after one measurement, so the failed exit is tested together with an
    // early end.
    run.bench.console.keyPendingFrom = 1;
    run.Run(kTwoMeasurements);
    EXPECT_EQ(1u, run.measured.size());
    EXPECT_EQ(L"  Failed to take the device out of FTM", run.bench.console.writes.back());
}

}  // namespace
}  // namespace wexal::radio
