/*
 * Runs CDeviceConfig::SetPowerMode against a scripted modem and a clock that records its sleeps.
 * Each PowerCase lists the answers GetPower gives in turn; the test then checks the returned code,
 * the SetPower call and the pauses. The expected pattern is one read, a switch unless that read
 * already shows the requested mode, then a one-second pause before each further read, ten at most.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "device_report_bench.h"

namespace wexal::reports {
namespace {

using ::testing::_;
using testing::DeviceReportBench;

struct PowerCase {
    const char* name;
    int32_t requested;
    std::vector<std::pair<uint32_t, uint32_t>> reads;  // (rc, mode) of each GetPower; the last repeats
    bool sets;
    int32_t result;
    size_t pauses;
};

class SetPowerMode : public ::testing::TestWithParam<PowerCase> {};

TEST_P(SetPowerMode, ReadsSetsAndPollsOncePerSecond) {
    const PowerCase& c = GetParam();
    DeviceReportBench bench;
    size_t call = 0;
    EXPECT_CALL(bench.modem, GetPower(_)).WillRepeatedly([&](uint32_t* mode) {
        // The index stops at the last entry while call keeps counting, so a single row can answer
        // all eleven reads and the total is still known.
        const auto& [rc, value] = c.reads[std::min(call++, c.reads.size() - 1)];
        *mode = value;
        return rc;
    });
    EXPECT_CALL(bench.modem, SetPower(static_cast<uint32_t>(c.requested))).Times(c.sets ? 1 : 0);
    CDeviceConfig report(bench.ports());
    EXPECT_EQ(report.SetPowerMode(c.requested), c.result);
    EXPECT_EQ(bench.clock.sleeps, std::vector<uint32_t>(c.pauses, 1000));
    // One read comes before the switch and one after each pause: ten pauses mean eleven reads.
    EXPECT_EQ(call, c.pauses + 1);
    EXPECT_TRUE(bench.console.output.empty());
}

// An rc of 8 counts as arrival for mode 0 but not for mode 2, where ten polls end in result 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetPowerMode,
    ::testing::Values(PowerCase{"AlreadyInFtm", 2, {{0, 2}}, false, 1, 0},
                      PowerCase{"FtmOnSecondPoll", 2, {{0, 0}, {0, 0}, {0, 2}}, true, 1, 2},
                      PowerCase{"OnlineWhileModemAnswersEight", 0, {{0, 2}, {8, 2}}, true, 1, 1},
                      PowerCase{"FtmNeverReachedWhileEight", 2, {{0, 0}, {8, 0}}, true, 2, 10},
                      PowerCase{"OnlineNeverReached", 0, {{0, 2}}, true, 2, 10},
                      PowerCase{"FailedPollWithTheRightModeDoesNotCount", 2, {{0, 0}, {3, 2}, {0, 2}}, true, 1, 2},
                      PowerCase{"ReachedOnTheTenthPoll", 2, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
                                                             {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 2}},
                                true, 1, 10},
                      // A failed first read says nothing about the mode: the switch goes ahead.
                      PowerCase{"FirstReadFails", 0, {{5, 0}, {0, 0}}, true, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wexal::reports
