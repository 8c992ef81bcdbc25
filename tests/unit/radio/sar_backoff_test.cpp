/*
 * Drives the SAR backoff read and write commands against a mocked modem and checks both the
 * console text and the modem calls. Each test builds command-line tokens, wraps them in Switches
 * and passes them with bench.ports to RunSarBackoffRead or RunSarBackoffWrite. The modem answers
 * from expectations that must be set before that call, and the printed text is read back from
 * bench.console.output. Each command is expected to open the SAR access once and close it once,
 * whether it lists, reads, writes, fails or rejects its input. Tests that loop over cases build a
 * new bench on each pass, so no expectation or output carries over.
 */
#include "radio/sar_backoff.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "radio_test_bench.h"

namespace wexal::radio {
namespace {

using ::testing::_;
using ::testing::DoAll;
using ::testing::Expectation;
using ::testing::InSequence;
using ::testing::Pointee;
using ::testing::Return;
using ::testing::SetArgPointee;
using testing::RadioTestBench;
using testing::Switches;

using Key = std::tuple<uint32_t, uint32_t, uint32_t, uint32_t, uint32_t>;

// A SAR table in which every key not listed holds 0.
struct SarTable {
    // A key may stand here and in failures at once; the failure wins because it is looked up
    // first.
    std::map<Key, uint32_t> values;
    std::map<Key, uint32_t> failures;  // result codes
    // Kept in call order, so a test can check how the loops nest as well as how many reads there
    // were.
    std::vector<Key> reads;
    std::vector<uint32_t> presets;

    // Installs one answer for any number of reads and leaves the counting to the test, through
    // reads. The action holds this, so the table must stay in place while the modem can be called.
    void Serve(fakes::MockModem& modem) {
        EXPECT_CALL(modem, GetSarBackoff)
            .WillRepeatedly([this](uint32_t t, uint32_t b, uint32_t s, uint32_t m, uint32_t slot, uint32_t* backoff) {
                const Key key{t, b, s, m, slot};
                reads.push_back(key);
                presets.push_back(*backoff);
                if (auto f = failures.find(key); f != failures.end()) {
                    *backoff = 77;  // what a failed read leaves must not be shown
                    return f->second;
                }
                auto v = values.find(key);
                *backoff = v == values.end() ? 0 : v->second;
                return 0u;
            });
    }
};

TEST(SarBackoffListing, ReadsTheWholeTableAndPrintsOnlyNonZeroValues) {
    RadioTestBench bench;
    SarTable table;
    // The values probe the number format: each field is padded to two columns, so 8 prints as "
    // 8", while 123 and 4000000000 widen their column. The last one exceeds the signed 32-bit
    // range and must still print as a positive number.
    table.values = {{{0, 1, 1, 0, 1}, 8}, {{1, 69, 8, 0, 1}, 123}, {{3, 2, 1, 1, 3}, 5}, {{3, 69, 8, 1, 5}, 4000000000u}};
    // This key has a non-zero value as well as a failure, so a missing line proves that the result
    // code was checked: neither 12 nor the 77 left by the failed read may appear.
    table.failures = {{{2, 3, 1, 0, 1}, 9}};
    table.values[{2, 3, 1, 0, 1}] = 12;
    {
        // Serve is called while this object lives, so the reads join the sequence. Once
        // SarAccessEnd has matched, the read expectation retires, and a read before the begin or
        // after the end fails the test.
        InSequence order;
        EXPECT_CALL(bench.modem, SarAccessBegin).WillOnce(Return(0u));
        table.Serve(bench.modem);
        EXPECT_CALL(bench.modem, SarAccessEnd).WillOnce(Return(0u));
    }
    RunSarBackoffRead(Switches({L"-sarget", L"*"}), bench.ports);

    EXPECT_EQ(L"  Technology:  0, Band:  1, State:  1, Modulation:  0, Slot:  1, Backoff:  8\n"
              L"  Technology:  1, Band: 69, State:  8, Modulation:  0, Slot:  1, Backoff: 123\n"
              L"  Technology:  3, Band:  2, State:  1, Modulation:  1, Slot:  3, Backoff:  5\n"
              L"  Technology:  3, Band: 69, State:  8, Modulation:  1, Slot:  5, Backoff: 4000000000\n",
              bench.console.output);

    // Technologies 0 to 2 take 70 bands x 9 states = 630 reads each, 1890 together. Technology 3
    // multiplies its 630 by 2 modulations and 5 slots, giving 6300, and 1890 + 6300 = 8190.
    ASSERT_EQ(8190u, table.reads.size());
    EXPECT_EQ(kSarListingReads, table.reads.size());
    // Technology, band and state outermost; GSM alone steps modulation and slot.
    EXPECT_EQ((Key{0, 0, 0, 0, 1}), table.reads.front());
    EXPECT_EQ((Key{0, 0, 1, 0, 1}), table.reads[1]);
    // Nine states per band put band 1 at index 9, and 70 bands of nine put technology 1 at index
    // 630.
    EXPECT_EQ((Key{0, 1, 0, 0, 1}), table.reads[9]);
    EXPECT_EQ((Key{1, 0, 0, 0, 1}), table.reads[630]);
    EXPECT_EQ((Key{3, 0, 0, 0, 1}), table.reads[1890]);
    // From index 1890 the slot moves fastest: five slots, then the next modulation at 1895, then
    // the next state after ten reads at 1900.
    EXPECT_EQ((Key{3, 0, 0, 0, 2}), table.reads[1891]);
    EXPECT_EQ((Key{3, 0, 0, 1, 1}), table.reads[1895]);
    EXPECT_EQ((Key{3, 0, 1, 0, 1}), table.reads[1900]);
    EXPECT_EQ((Key{3, 69, 8, 1, 5}), table.reads.back());
    // The count alone would also pass if one key were read twice and another skipped; the set
    // rules that out.
    std::set<Key> distinct(table.reads.begin(), table.reads.end());
    EXPECT_EQ(8190u, distinct.size());
    for (const Key& key : table.reads) {
        if (std::get<0>(key) < 3) {
            EXPECT_EQ(0u, std::get<3>(key));
            EXPECT_EQ(1u, std::get<4>(key));
        }
    }
    // The listing runs straight through: it neither pauses between reads nor polls the keyboard
    // for a stop.
    EXPECT_TRUE(bench.clock.sleeps.empty());
    EXPECT_EQ(0, bench.console.keyTests);
}

// The out value has to be set to 0xFFFFFFFF before each read. If it were set only once ahead of
// the loop, a read that succeeds without writing would print the value of the key before it.
TEST(SarBackoffListing, AReadThatFillsNothingDoesNotRepeatThePreviousValue) {
    RadioTestBench bench;
    EXPECT_CALL(bench.modem, SarAccessBegin).WillOnce(Return(0u));
    EXPECT_CALL(bench.modem, SarAccessEnd).WillOnce(Return(0u));
    // Covers the 8190 reads less the two singled out below. The Pointee matcher checks the preset
    // on each of these calls, and the answer 0 keeps them out of the output.
    EXPECT_CALL(bench.modem, GetSarBackoff(_, _, _, _, _, Pointee(0xFFFFFFFFu)))
        .Times(8188)
        .WillRepeatedly(DoAll(SetArgPointee<5>(0u), Return(0u)));
    // gmock tries the newest expectation first, so these two specific keys take precedence over
    // the general one above. The first read leaves 6 behind; the second, directly after it, writes
    // nothing and must show 4294967295 rather than 6.
    EXPECT_CALL(bench.modem, GetSarBackoff(0u, 0u, 0u, 0u, 1u, _)).WillOnce(DoAll(SetArgPointee<5>(6u), Return(0u)));
    EXPECT_CALL(bench.modem, GetSarBackoff(0u, 0u, 1u, 0u, 1u, Pointee(0xFFFFFFFFu))).WillOnce(Return(0u));
    RunSarBackoffRead(Switches({L"-sarget", L"*"}), bench.ports);
    EXPECT_EQ(L"  Technology:  0, Band:  0, State:  0, Modulation:  0, Slot:  1, Backoff:  6\n"
              L"  Technology:  0, Band:  0, State:  1, Modulation:  0, Slot:  1, Backoff: 4294967295\n",
              bench.console.output);
}

// Builds a command line in the order block, optional value of the block, then the five key
// switches with their values. With the value {"7"} it starts "-sarget 7 -TECH ...". Key values
// stay text so that malformed ones can be passed too.
std::vector<std::wstring> SarTokens(const wchar_t* block, std::vector<std::wstring> value, const std::wstring& tech,
                                    const std::wstring& band, const std::wstring& state,
                                    const std::wstring& modulation, const std::wstring& slot) {
    std::vector<std::wstring> tokens = {block};
    tokens.insert(tokens.end(), value.begin(), value.end());
    for (const auto& [name, v] : {std::pair{L"-TECH", tech}, {L"-BAND", band}, {L"-STATE", state},
                                  {L"-MODULATION", modulation}, {L"-SLOT", slot}}) {
        tokens.push_back(name);
        tokens.push_back(v);
    }
    return tokens;
}

// Requires exactly one begin and one end but not their order, which the tests using InSequence
// check.
void ExpectAccessFrame(fakes::MockModem& modem) {
    EXPECT_CALL(modem, SarAccessBegin).WillOnce(Return(0u));
    EXPECT_CALL(modem, SarAccessEnd).WillOnce(Return(0u));
}

TEST(SarBackoffRead, OneValue) {
    struct Case {
        std::vector<std::wstring> tokens;
        Key key;
        uint32_t rc;
        // False makes the modem report its result without touching the out value, so the preset is
        // what gets printed.
        bool fills;
        uint32_t value;
        const wchar_t* expected;
    };
    // A -sarget value of 7 still reads the single key given by the switches; the listing needs
    // "*". That case also shows modulation 1 and slot 2 accepted for technology 2, although the
    // listing reads only 0 and 1 there. A value of 0 is printed here, while the listing leaves it
    // out. The last case fills in 8 but returns 5, so only the error code may show.
    const Case cases[] = {
        {SarTokens(L"-sarget", {}, L"0", L"1", L"1", L"0", L"1"), {0, 1, 1, 0, 1}, 0, true, 8,
         L"  SAR Backoff Value: 8"},
        {SarTokens(L"-sarget", {}, L"3", L"69", L"8", L"1", L"5"), {3, 69, 8, 1, 5}, 0, true, 0,
         L"  SAR Backoff Value: 0"},
        {SarTokens(L"-sarget", {L"7"}, L"2", L"0", L"0", L"1", L"2"), {2, 0, 0, 1, 2}, 0, true, 3000000000u,
         L"  SAR Backoff Value: 3000000000"},
        {SarTokens(L"-sarget", {}, L"0", L"1", L"1", L"0", L"1"), {0, 1, 1, 0, 1}, 0, false, 0,
         L"  SAR Backoff Value: 4294967295"},
        {SarTokens(L"-sarget", {}, L"0", L"1", L"1", L"0", L"1"), {0, 1, 1, 0, 1}, 5, true, 8,
         L"  Error: SAR Backoff get value failed \n  Error Code: 5"},
    };
    for (const Case& c : cases) {
        RadioTestBench bench;
        ExpectAccessFrame(bench.modem);
        const auto [t, b, s, m, slot] = c.key;
        // The reference keeps the expectation open so that its action can be chosen below; the
        // preset is checked in either branch.
        auto& call = EXPECT_CALL(bench.modem, GetSarBackoff(t, b, s, m, slot, Pointee(0xFFFFFFFFu)));
        if (c.fills) {
            call.WillOnce(DoAll(SetArgPointee<5>(c.value), Return(c.rc)));
        } else {
            call.WillOnce(Return(c.rc));
        }
        RunSarBackoffRead(Switches(c.tokens), bench.ports);
        EXPECT_EQ(c.expected, bench.console.output);
    }
}

// One bad command line for both blocks. The keys go to both, sargetValue only to the read and
// backoff only to the write, and both must print the same expected text.
struct RejectionCase {
    const char* name;
    std::vector<std::wstring> keys;  // tech, band, state, modulation, slot
    std::vector<std::wstring> sargetValue;
    const wchar_t* backoff;
    const wchar_t* expected;
};

// For text that parses as a number but lies outside the limits of its key.
const wchar_t* const kOutOfRange = L"  Error: Value(s) out of range, refer to usage table for value ranges";
// For text that is no usable number: empty, signed, with stray characters, or above 2147483647.
const wchar_t* const kInvalid = L"  Error: invalid input";

class SarRejections : public ::testing::TestWithParam<RejectionCase> {};

// Both blocks check their keys alike; rejected input reads and writes
// nothing but still ends the access.
TEST_P(SarRejections, ReadAndWriteRejectAlike) {
    const RejectionCase& c = GetParam();
    for (const wchar_t* block : {L"-sarget", L"-sarset"}) {
        SCOPED_TRACE(block);
        RadioTestBench bench;  // strict: a read or write fails the test
        ExpectAccessFrame(bench.modem);
        // Compared as strings, since comparing the wide literals themselves would compare
        // pointers.
        const bool read = std::wstring(block) == L"-sarget";
        std::vector<std::wstring> tokens =
            SarTokens(block, read ? c.sargetValue : std::vector<std::wstring>{}, c.keys[0], c.keys[1], c.keys[2],
                      c.keys[3], c.keys[4]);
        if (!read) {
            tokens.push_back(L"-BACKOFF");
            tokens.push_back(c.backoff);
        }
        if (read) {
            RunSarBackoffRead(Switches(tokens), bench.ports);
        } else {
            RunSarBackoffWrite(Switches(tokens), bench.ports);
        }
        EXPECT_EQ(c.expected, bench.console.output);
    }
}

// Together with the accepted keys elsewhere, the cases fix the ranges: technology 0 to 3, band 0
// to 69, state 0 to 8, modulation 0 to 1, slot 1 to 5. 65536 and 65537 would become 0 and 1 if cut
// to 16 bits, so they pass only if the range is checked on the full number. The last three cases
// have good keys and spoil the block's own value; "**" and "*x" show that a star counts only when
// it stands alone.
INSTANTIATE_TEST_SUITE_P(
    Radio, SarRejections,
    ::testing::Values(RejectionCase{"Tech4", {L"4", L"1", L"1", L"0", L"1"}, {}, L"10", kOutOfRange},
                      RejectionCase{"Band70", {L"0", L"70", L"1", L"0", L"1"}, {}, L"10", kOutOfRange},
                      RejectionCase{"State9", {L"0", L"1", L"9", L"0", L"1"}, {}, L"10", kOutOfRange},
                      RejectionCase{"Modulation2", {L"3", L"1", L"1", L"2", L"1"}, {}, L"10", kOutOfRange},
                      RejectionCase{"Slot0NotGsm", {L"0", L"1", L"1", L"0", L"0"}, {}, L"10", kOutOfRange},
                      RejectionCase{"Slot6NotGsm", {L"1", L"1", L"1", L"0", L"6"}, {}, L"10", kOutOfRange},
                      RejectionCase{"Slot6Gsm", {L"3", L"1", L"1", L"0", L"6"}, {}, L"10", kOutOfRange},
                      RejectionCase{"TechWrapsTo0", {L"65536", L"1", L"1", L"0", L"1"}, {}, L"10", kOutOfRange},
                      RejectionCase{"SlotWrapsTo1", {L"0", L"1", L"1", L"0", L"65537"}, {}, L"10", kOutOfRange},
                      RejectionCase{"NonDigit", {L"0", L"1x", L"1", L"0", L"1"}, {}, L"10", kInvalid},
                      RejectionCase{"Negative", {L"0", L"1", L"-1", L"0", L"1"}, {}, L"10", kInvalid},
                      RejectionCase{"EmptySlot", {L"0", L"1", L"1", L"0", L""}, {}, L"10", kInvalid},
                      RejectionCase{"BeyondThirtyTwoBits", {L"0", L"1", L"99999999999", L"0", L"1"}, {}, L"10",
                                    kInvalid},
                      RejectionCase{"BeyondSignedThirtyTwoBits", {L"0", L"2147483648", L"1", L"0", L"1"}, {}, L"10",
                                    kInvalid},
                      // Checked only by the block that reads it.
                      RejectionCase{"BadSargetValueOrBackoff", {L"0", L"1", L"1", L"0", L"1"}, {L"x"}, L"1o",
                                    kInvalid},
                      RejectionCase{"EmptyBackoffOrStar", {L"0", L"1", L"1", L"0", L"1"}, {L"**"}, L"", kInvalid},
                      RejectionCase{"HugeBackoffOrStar", {L"0", L"1", L"1", L"0", L"1"}, {L"*x"}, L"2147483648",
                                    kInvalid}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SarBackoffWrite, WritesTheTypedValue) {
    struct Case {
        std::vector<std::wstring> keys;
        const wchar_t* backoff;
        Key key;
        uint32_t value;
        uint32_t rc;
        const wchar_t* expected;
    };
    // 2147483647 is the largest backoff accepted, one below the value the rejection cases refuse,
    // and 0 is written like any other value. In the last case the modem refuses the write, and its
    // result code is printed.
    const Case cases[] = {
        {{L"0", L"1", L"1", L"0", L"1"}, L"10", {0, 1, 1, 0, 1}, 10, 0, L"  Backoff value successfully set"},
        {{L"3", L"69", L"8", L"1", L"5"}, L"2147483647", {3, 69, 8, 1, 5}, 2147483647u, 0,
         L"  Backoff value successfully set"},
        {{L"2", L"66", L"4", L"0", L"1"}, L"0", {2, 66, 4, 0, 1}, 0, 0, L"  Backoff value successfully set"},
        {{L"0", L"1", L"1", L"0", L"1"}, L"10", {0, 1, 1, 0, 1}, 10, 1,
         L"  Error: SAR Backoff set value failed \n  Error Code: 1"},
    };
    for (const Case& c : cases) {
        RadioTestBench bench;
        ExpectAccessFrame(bench.modem);
        const auto [t, b, s, m, slot] = c.key;
        // All six arguments are matched exactly, so swapped keys or a changed value fail here even
        // if the success text is printed.
        EXPECT_CALL(bench.modem, SetSarBackoff(t, b, s, m, slot, c.value)).WillOnce(Return(c.rc));
        std::vector<std::wstring> tokens = SarTokens(L"-sarset", {}, c.keys[0], c.keys[1], c.keys[2], c.keys[3], c.keys[4]);
        tokens.push_back(L"-BACKOFF");
        tokens.push_back(c.backoff);
        RunSarBackoffWrite(Switches(tokens), bench.ports);
        EXPECT_EQ(c.expected, bench.console.output);
    }
}

// Both blocks stand on one command line and share the key switches. Each function must act on its
// own block alone and close its access before the other opens one.
TEST(SarBackoff, EachBlockHasItsOwnAccessFrame) {
    RadioTestBench bench;
    const auto switches =
        Switches({L"-sarget", L"-sarset", L"-TECH", L"0", L"-BAND", L"1", L"-STATE", L"1", L"-MODULATION", L"0",
                  L"-SLOT", L"1", L"-BACKOFF", L"10"});
    {
        // The calls must come in exactly this order, so the read has to run before the write
        // below.
        InSequence order;
        EXPECT_CALL(bench.modem, SarAccessBegin).WillOnce(Return(0u));
        EXPECT_CALL(bench.modem, GetSarBackoff(0u, 1u, 1u, 0u, 1u, _)).WillOnce(Return(0u));
        EXPECT_CALL(bench.modem, SarAccessEnd).WillOnce(Return(0u));
        EXPECT_CALL(bench.modem, SarAccessBegin).WillOnce(Return(0u));
        EXPECT_CALL(bench.modem, SetSarBackoff(0u, 1u, 1u, 0u, 1u, 10u)).WillOnce(Return(0u));
        EXPECT_CALL(bench.modem, SarAccessEnd).WillOnce(Return(0u));
    }
    RunSarBackoffRead(switches, bench.ports);
    RunSarBackoffWrite(switches, bench.ports);
}

}  // namespace
}  // namespace wexal::radio
