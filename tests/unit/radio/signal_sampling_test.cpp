#include "radio/signal_sampling.h"

#include <gtest/gtest.h>

#include "platform/termination.h"
#include "radio_test_bench.h"

namespace wexal::radio {
namespace {

using ::testing::Return;
using testing::RadioTestBench;
using testing::Switches;

// GSM only, so that each sample is one known line.
void AnswerGsmReadings(fakes::MockModem& modem, int times) {
    EXPECT_CALL(modem, VelGetSignalStrengthInfo).Times(times);
    ON_CALL(modem, VelGetSignalStrengthInfo)
        .WillByDefault([](int8_t*, int32_t*, int8_t*, int32_t*, int32_t*, int32_t*, int8_t* gsmRssi, int8_t*,
                           int32_t*, int8_t*, int8_t*, int32_t*, int32_t*) {
            *gsmRssi = -70;
            return 0u;
        });
}

struct SamplingCase {
    std::vector<std::wstring> tokens;
    int keyPendingFrom;
    int samples;
};

TEST(SignalStrengthSampling, TakesTheCountAskedUntilAKeyIsPressed) {
    const SamplingCase cases[] = {
        {{L"-rs"}, 0, 1},            // no value: one sample
        {{L"-rs", L"3"}, 0, 3},
        {{L"-rs", L" 2x"}, 0, 2},    // the leading number
        {{L"-rs", L"0"}, 0, 0},
        {{L"-rs", L"-3"}, 0, 0},
        {{L"-rs", L"abc"}, 0, 0},
        {{L"-rs", L"10"}, 3, 2},     // a key before the third sample
        {{L"-rs", L"10"}, 1, 0},     // a key already waiting
    };
    for (const SamplingCase& c : cases) {
        SCOPED_TRACE(c.tokens.back());
        RadioTestBench bench;
        bench.console.keyPendingFrom = c.keyPendingFrom;
        AnswerGsmReadings(bench.modem, c.samples);
        std::unique_ptr<CNetworkAccess> slot;
        RunSignalStrengthSampling(Switches(c.tokens), bench.sink, false, false, slot, bench.ports);

        std::wstring expected = L"===== Signal strength =====\r\n";
        for (int i = 0; i < c.samples; ++i) expected += L"  GSM Rssi:\t\t-70\r\n";
        EXPECT_EQ(expected, bench.console.output);
        // A pause follows every sample, the last one included.
        EXPECT_EQ(std::vector<uint32_t>(c.samples, 1000u), bench.clock.sleeps);
        EXPECT_NE(nullptr, slot);
    }
}

TEST(SignalStrengthSampling, XmlFormEnclosesTheSamples) {
    RadioTestBench bench;
    AnswerGsmReadings(bench.modem, 2);
    std::unique_ptr<CNetworkAccess> slot;
    RunSignalStrengthSampling(Switches({L"-rs", L"2"}), bench.sink, true, false, slot, bench.ports);
    EXPECT_EQ(L"\t<SingnalStrengths>\r\n\t\t<SS GsmRssi=\"-70\"/>\r\n\t\t<SS GsmRssi=\"-70\"/>\r\n\n\t</SingnalStrengths>\r\n",
              bench.console.output);
    EXPECT_NE(nullptr, dynamic_cast<CNetworkAccessXml*>(slot.get()));
}

TEST(SignalStrengthSampling, XmlWithoutSamplesStillCloses) {
    RadioTestBench bench;
    std::unique_ptr<CNetworkAccess> slot;
    RunSignalStrengthSampling(Switches({L"-rs", L"0"}), bench.sink, true, false, slot, bench.ports);
    EXPECT_EQ(L"\t<SingnalStrengths>\r\n\n\t</SingnalStrengths>\r\n", bench.console.output);
}

TEST(SignalStrengthSampling, FailedSamplesDoNotEndTheLoop) {
    RadioTestBench bench;
    EXPECT_CALL(bench.modem, VelGetSignalStrengthInfo).Times(2).WillRepeatedly(Return(9u));
    std::unique_ptr<CNetworkAccess> slot;
    RunSignalStrengthSampling(Switches({L"-rs", L"2"}), bench.sink, false, false, slot, bench.ports);
    EXPECT_EQ(L"===== Signal strength =====\r\n"
              L"  Failed to get Signal Strength Info (error code: 9).\r\n"
              L"  Failed to get Signal Strength Info (error code: 9).\r\n",
              bench.console.output);
}

struct NoRequest : platform::Termination {
    bool Requested() override { return false; }
};

TEST(SignalStrengthSampling, PausesInStepsEndOnTimeWhateverEachStepOverruns) {
    struct Case {
        uint32_t overrun;
        bool counter;
        uint64_t minimum, maximum;  // the three pauses, in ms
    } cases[] = {
        {0, true, 3000, 3000},
        {1, true, 3000, 3003},  // at most the last step's overrun each
        {7, true, 3000, 3021},
        {1, false, 3120, 3120},  // without a counter, forty steps a second, each overrun
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.overrun << (c.counter ? " counted" : " uncounted"));
        RadioTestBench bench;
        // Every sleep overruns by `overrun` ms; a clock without a counter cannot tell.
        fakes::FakeClock clock;
        clock.sleepOverrun = c.overrun;
        clock.counterWorks = c.counter;
        NoRequest termination;
        RadioPorts ports{bench.modem, bench.console, clock};
        ports.termination = &termination;
        AnswerGsmReadings(bench.modem, 3);
        std::unique_ptr<CNetworkAccess> slot;
        const uint64_t start = clock.ticks;
        RunSignalStrengthSampling(Switches({L"-rs", L"3"}), bench.sink, false, false, slot, ports);
        EXPECT_GE(clock.ticks - start, c.minimum);
        EXPECT_LE(clock.ticks - start, c.maximum);
        // Steps short enough to notice a request to end the run in time.
        for (uint32_t step : clock.sleeps) EXPECT_LE(step, 25u);
    }
}

TEST(SignalStrengthSampling, PausesEndToTheMicrosecondWhereTheClockCanSleepSo) {
    for (const uint32_t overrunUs : {0u, 150u}) {
        SCOPED_TRACE(overrunUs);
        RadioTestBench bench;
        // Sleeps to the microsecond on the performance counter alone, each
        // sleep `overrunUs` longer than asked.
        fakes::FakeClock clock;
        clock.sleepsToTheMicrosecond = true;
        clock.counterFollowsTicks = false;
        clock.counter = 0;
        clock.sleepOverrunUs = overrunUs;
        NoRequest termination;
        RadioPorts ports{bench.modem, bench.console, clock};
        ports.termination = &termination;
        AnswerGsmReadings(bench.modem, 3);
        std::unique_ptr<CNetworkAccess> slot;
        RunSignalStrengthSampling(Switches({L"-rs", L"3"}), bench.sink, false, false, slot, ports);
        // Three pauses of 1000 ms, each late by at most its last step's overrun.
        EXPECT_GE(clock.counter, 3000000);
        EXPECT_LE(clock.counter, 3000000 + 3 * overrunUs);
        for (uint32_t step : clock.microsecondSleeps) EXPECT_LE(step, 25000u);
    }
}

}  // namespace
}  // namespace wexal::radio
