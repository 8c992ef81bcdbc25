// The call gate against real functions of both conventions: the arguments
// arrive in order, the result comes back, and the caller's stack is intact
// whether the callee popped its arguments or left them.
#include "modem/call_gate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace wexal::modem {
namespace {

static_assert(WEXAL_MODEM_CALL_GATE, "the 32-bit Windows build calls the modem library through the gate");

std::vector<uint32_t> g_received;

#define WEXAL_RECORDING_FUNCTIONS(convention, prefix)                                                   \
    extern "C" uint32_t convention prefix##None() {                                                    \
        g_received.clear();                                                                             \
        return 0xC0DE0000u;                                                                             \
    }                                                                                                   \
    extern "C" uint32_t convention prefix##One(uint32_t a) {                                           \
        g_received = {a};                                                                               \
        return 0xC0DE0001u;                                                                             \
    }                                                                                                   \
    extern "C" uint32_t convention prefix##Six(uint32_t a, uint32_t b, uint32_t c, int32_t d, uint32_t e, \
                                               uint32_t* f) {                                          \
        g_received = {a, b, c, static_cast<uint32_t>(d), e, static_cast<uint32_t>(f == nullptr)};      \
        *f = a + e;                                                                                     \
        return 0xC0DE0006u;                                                                             \
    }                                                                                                   \
    extern "C" uint32_t convention prefix##Thirteen(uint32_t a, uint32_t b, uint32_t c, uint32_t d,    \
                                                    uint32_t e, uint32_t f, uint32_t g, uint32_t h,    \
                                                    uint32_t i, uint32_t j, uint32_t k, uint32_t l,    \
                                                    uint32_t m) {                                      \
        g_received = {a, b, c, d, e, f, g, h, i, j, k, l, m};                                           \
        return 0xC0DE000Du;                                                                             \
    }

WEXAL_RECORDING_FUNCTIONS(__cdecl, Cdecl)
WEXAL_RECORDING_FUNCTIONS(__stdcall, Stdcall)

struct Convention {
    const char* name;
    const void* none;
    const void* one;
    const void* six;
    const void* thirteen;
};

const Convention kConventions[] = {
    {"__cdecl", reinterpret_cast<const void*>(&CdeclNone), reinterpret_cast<const void*>(&CdeclOne),
     reinterpret_cast<const void*>(&CdeclSix), reinterpret_cast<const void*>(&CdeclThirteen)},
    {"__stdcall", reinterpret_cast<const void*>(&StdcallNone), reinterpret_cast<const void*>(&StdcallOne),
     reinterpret_cast<const void*>(&StdcallSix), reinterpret_cast<const void*>(&StdcallThirteen)},
};

TEST(CallGate, PassesEveryArgumentInOrderAndReturnsTheResult) {
    for (const Convention& c : kConventions) {
        SCOPED_TRACE(c.name);
        g_received = {99};
        EXPECT_EQ(CallModemFunction(c.none), 0xC0DE0000u);
        EXPECT_TRUE(g_received.empty());

        EXPECT_EQ(CallModemFunction(c.one, 0xFFFFFFFFu), 0xC0DE0001u);
        EXPECT_EQ(g_received, (std::vector<uint32_t>{0xFFFFFFFFu}));

        uint32_t out = 0;
        EXPECT_EQ(CallModemFunction(c.six, 1u, 2u, 3u, int32_t{-4}, 5u, &out), 0xC0DE0006u);
        EXPECT_EQ(g_received, (std::vector<uint32_t>{1, 2, 3, 0xFFFFFFFCu, 5, 0}));
        EXPECT_EQ(out, 6u);

        EXPECT_EQ(CallModemFunction(c.thirteen, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u),
                  0xC0DE000Du);
        EXPECT_EQ(g_received, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    }
}

// A stack pointer off by the arguments' size after each call would move a
// little further every round and soon wreck these locals or the return path.
TEST(CallGate, TheCallersStackSurvivesManyCallsOfEitherConvention) {
    for (const Convention& c : kConventions) {
        SCOPED_TRACE(c.name);
        volatile uint32_t guardBefore = 0x600DF00Du;
        uint32_t sum = 0;
        for (uint32_t round = 0; round < 100000; ++round) {
            uint32_t out = 0;
            sum += CallModemFunction(c.six, round, 0u, 0u, int32_t{0}, 1u, &out) - 0xC0DE0006u;
            sum += out - round - 1;
            sum += CallModemFunction(c.thirteen, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, round) -
                   0xC0DE000Du;
        }
        volatile uint32_t guardAfter = 0xFEEDC0DEu;
        EXPECT_EQ(sum, 0u);
        EXPECT_EQ(guardBefore, 0x600DF00Du);
        EXPECT_EQ(guardAfter, 0xFEEDC0DEu);
        EXPECT_EQ(g_received.back(), 99999u);
    }
}

}  // namespace
}  // namespace wexal::modem
