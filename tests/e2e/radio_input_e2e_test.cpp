// Typed numbers of the radio switches through the real binary: the signed
// 32-bit limit of the decimal conversion, a GPIO count that is out of range
// as entered, and the trace of a list that holds more than 20 items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_harness.h"
#include "log_lines.h"

namespace wexal::e2e {
namespace {

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

std::vector<std::string> CallsOf(const ToolEnvironment& env, const std::string& operation) {
    std::vector<std::string> calls;
    for (const std::string& line : env.JournalLines()) {
        if (line.rfind(operation + " ", 0) == 0) calls.push_back(line);
    }
    return calls;
}

TEST(RadioInputE2e, TypedNumbersStopAtTheSignedThirtyTwoBitLimit) {
    WEXAL_REQUIRE_NATIVE();
    const std::string kInvalid = "  Error: invalid input\r\n";
    const std::string kOutOfRange = "  Error: Value(s) out of range, refer to usage table for value ranges\r\n";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string out;
        size_t sets;  // SetSarBackoff calls
    };
    const Case cases[] = {
        {"LargestBackoff",
         {"-sarset", "-TECH", "0", "-BAND", "1", "-STATE", "1", "-MODULATION", "0", "-SLOT", "1", "-BACKOFF",
          "2147483647"},
         "  Backoff value successfully set\r\n", 1},
        {"BackoffBeyondTheLimit",
         {"-sarset", "-TECH", "0", "-BAND", "1", "-STATE", "1", "-MODULATION", "0", "-SLOT", "1", "-BACKOFF",
          "2147483648"},
         kInvalid, 0},
        {"KeyAtTheLimit",
         {"-sarset", "-TECH", "2147483647", "-BAND", "1", "-STATE", "1", "-MODULATION", "0", "-SLOT", "1",
          "-BACKOFF", "1"},
         kOutOfRange, 0},
        {"BandBeyondTheLimit", {"-antget", "2147483648"}, kInvalid, 0},
        {"BandAtTheLimit", {"-antget", "2147483647"}, "  Error: Input value in range [0, 69]\r\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolEnvironment env;
        const ToolRun run = env.Run(c.args);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(CallsOf(env, "SetSarBackoff").size(), c.sets);
        EXPECT_TRUE(CallsOf(env, "VelNasGetAntennaSelection").empty());
    }
}

// A count of 259 would be 3 in the record's 8 bits; checked as entered it is
// out of range, so only three levels are needed and the read comes first.
TEST(RadioInputE2e, AGpioCountOutOfRangeIsTurnedDownAfterTheRead) {
    WEXAL_REQUIRE_NATIVE();
    for (const char* count : {"259", "5", "0"}) {
        SCOPED_TRACE(count);
        ToolEnvironment env;
        const ToolRun run = env.Run({"-antset", "-BAND", "1", "-GPIOLENGTH", count, "-GPIO", "0", "1", "0"});
        EXPECT_EQ(run.out, "  Error: Value(s) out of range, refer to usage table for value ranges\r\n");
        EXPECT_EQ(CallsOf(env, "VelNasGetAntennaSelection").size(), 1u);
        EXPECT_TRUE(CallsOf(env, "VelNasSetAntennaSelection").empty());
        EXPECT_EQ(Count(AllLogs(env), "User input value out of range, exiting antset"), 1u);
    }
}

// Two modes, so the band list is taken for two passes and the channel list
// for each band: the log names each overlong list once.
TEST(RadioInputE2e, AnOverlongListIsTracedOncePerSweep) {
    WEXAL_REQUIRE_NATIVE();
    std::string bands = "3|255";
    std::string channels = "10|65535";
    for (int i = 0; i < 20; ++i) {
        bands += "|1";
        channels += "|20";
    }
    ToolEnvironment env;
    const ToolRun run = env.Run({"-ant", "0", "-mod", "0|1", "-bnd", bands, "-cha", channels});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(CallsOf(env, "VelNasGetRssiFtm").size(), 2u);
    const std::string log = AllLogs(env);
    EXPECT_EQ(Count(log, "List holds more than 20 items, the rest is ignored: " + bands + "\r\n"), 1u) << log;
    EXPECT_EQ(Count(log, "List holds more than 20 items, the rest is ignored: " + channels + "\r\n"), 1u);
}

}  // namespace
}  // namespace wexal::e2e
