#include "radio/antenna_selection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "radio/antenna_selection_table.h"
#include "radio_test_bench.h"

namespace wexal::radio {
namespace {

using ::testing::_;
using ::testing::Return;
using testing::RadioTestBench;
using testing::Switches;

AntennaSelectionTable& Table(uint8_t* bytes) { return *reinterpret_cast<AntennaSelectionTable*>(bytes); }

void Fill(AntennaSelectionEntry& entry, uint8_t band, uint8_t count, std::array<uint8_t, 4> levels) {
    entry.bBand = band;
    entry.bGpioCount = count;
    std::memcpy(entry.abGpioLevels, levels.data(), 4);
}

TEST(AntennaSelectionTable, InitialisedRecordHasTheLibrarysLayout) {
    AntennaSelectionTable table;
    std::memset(&table, 0xAB, sizeof table);
    InitializeAntennaSelectionTable(&table);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&table);
    EXPECT_EQ(0, std::memcmp(bytes, "\x01\x00\x00\x00\x00", 5));
    for (size_t k = 0; k < kAntennaEntryCount; ++k) {
        const uint8_t* entry = bytes + 5 + 10 * k;
        EXPECT_EQ(0, std::memcmp(entry, "\x01\x00\x00\x00\xFF\x00\x00\x00\x00\x00", 10)) << k;
    }
}

// Checks the record the tool hands over and lets `fill` answer in it.
void AnswerRead(fakes::MockModem& modem, uint32_t band, std::function<void(AntennaSelectionTable&)> fill) {
    EXPECT_CALL(modem, VelNasGetAntennaSelection(_, band)).WillOnce([fill](uint8_t* bytes, uint32_t) {
        AntennaSelectionTable expected;
        InitializeAntennaSelectionTable(&expected);
        EXPECT_EQ(0, std::memcmp(&expected, bytes, sizeof expected)) << "the record is initialised before the read";
        fill(Table(bytes));
        return 0u;
    });
}

TEST(AntennaSelectionRead, AllBandsListsTheFilledEntriesInOrder) {
    RadioTestBench bench;
    AnswerRead(bench.modem, 255, [](AntennaSelectionTable& t) {
        Fill(t.entries[0], 3, 4, {0, 1, 0, 2});
        Fill(t.entries[2], 12, 3, {1, 1, 0, 9});   // an empty entry before it is skipped
        Fill(t.entries[69], 69, 9, {2, 2, 2, 2});  // an entry holds four levels, whatever the count says
        t.bEntryCount = 3;
    });
    RunAntennaSelectionRead(Switches({L"-antget", L"*"}), bench.ports);
    EXPECT_EQ(L"  Band Value:  3, GPIO: 0 1 0 2 \n"
              L"  Band Value: 12, GPIO: 1 1 0 \n"
              L"  Band Value: 69, GPIO: 2 2 2 2 \n",
              bench.console.output);
}

TEST(AntennaSelectionRead, AllBandsAfterAReadThatFilledNothingIsEmpty) {
    RadioTestBench bench;
    EXPECT_CALL(bench.modem, VelNasGetAntennaSelection(_, 255u)).WillOnce(Return(1u));
    RunAntennaSelectionRead(Switches({L"-antget", L"*"}), bench.ports);
    EXPECT_EQ(L"", bench.console.output);
}

TEST(AntennaSelectionRead, OneBandShowsEntryZeroAsReturned) {
    struct Case {
        std::wstring value;
        uint32_t band;
        std::function<void(AntennaSelectionTable&)> fill;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"69", 69, [](auto& t) { Fill(t.entries[0], 69, 4, {1, 0, 1, 2}); },
         L"  Band Value: 69, GPIO Length: 4, GPIO Instances: 1 0 1 2 "},
        {L"0", 0, [](auto& t) { Fill(t.entries[0], 0, 3, {0, 0, 0, 2}); },
         L"  Band Value: 0, GPIO Length: 3, GPIO Instances: 0 0 0 "},
        {L"007", 7, [](auto& t) { Fill(t.entries[0], 9, 4, {1, 1, 1, 1}); },
         L"  Band Value: 9, GPIO Length: 4, GPIO Instances: 1 1 1 1 "},
        {L"5", 5, [](auto&) {}, L"  Band Value: 255, GPIO Length: 0, GPIO Instances: "},
        {L"6", 6, [](auto& t) { Fill(t.entries[0], 6, 200, {2, 1, 0, 1}); },
         L"  Band Value: 6, GPIO Length: 200, GPIO Instances: 2 1 0 1 "},
    };
    for (const Case& c : cases) {
        RadioTestBench bench;
        AnswerRead(bench.modem, c.band, c.fill);
        RunAntennaSelectionRead(Switches({L"-antget", c.value}), bench.ports);
        EXPECT_EQ(c.expected, bench.console.output);
    }
}

TEST(AntennaSelectionRead, RejectedBandsReadNothing) {
    struct Case {
        std::vector<std::wstring> tokens;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {{L"-antget", L"70"}, L"  Error: Input value in range [0, 69]"},
        {{L"-antget", L"256"}, L"  Error: Input value in range [0, 69]"},   // would be band 0 in 8 bits
        {{L"-antget", L"2147483647"}, L"  Error: Input value in range [0, 69]"},  // the largest number
        {{L"-antget", L"1a"}, L"  Error: invalid input"},
        {{L"-antget", L"-1"}, L"  Error: invalid input"},
        {{L"-antget"}, L"  Error: invalid input"},                          // no number at all
        {{L"-antget", L"2147483648"}, L"  Error: invalid input"},           // beyond a signed 32-bit integer
        {{L"-antget", L"4294967296"}, L"  Error: invalid input"},
        {{L"-antget", L"**"}, L"  Error: invalid input"},
    };
    for (const Case& c : cases) {
        RadioTestBench bench;  // strict: any modem call fails the test
        RunAntennaSelectionRead(Switches(c.tokens), bench.ports);
        EXPECT_EQ(c.expected, bench.console.output);
    }
}

// What the library holds for the band before a write.
void PresentLevels(AntennaSelectionTable& t, uint8_t band, std::array<uint8_t, 4> levels) {
    Fill(t.entries[0], band, 4, levels);
    t.bEntryCount = 1;
}

std::vector<std::wstring> AntSet(const std::wstring& band, const std::wstring& length,
                                 std::vector<std::wstring> levels) {
    std::vector<std::wstring> tokens = {L"-antset", L"-BAND", band, L"-GPIOLENGTH", length, L"-GPIO"};
    tokens.insert(tokens.end(), levels.begin(), levels.end());
    return tokens;
}

TEST(AntennaSelectionWrite, WritesOneEntryWithTheTypedLevels) {
    struct Case {
        std::vector<std::wstring> tokens;
        uint8_t band;
        uint8_t count;
        std::array<uint8_t, 4> present;
        std::array<uint8_t, 4> written;
    };
    const Case cases[] = {
        {AntSet(L"1", L"4", {L"0", L"1", L"0", L"1"}), 1, 4, {2, 2, 2, 2}, {0, 1, 0, 1}},
        // With three levels the fourth keeps what the read returned, and a
        // fourth value may be left out.
        {AntSet(L"69", L"3", {L"1", L"1", L"1"}), 69, 3, {0, 0, 0, 2}, {1, 1, 1, 2}},
        {AntSet(L"0", L"3", {L"2", L"0", L"1", L"5"}), 0, 3, {1, 1, 1, 1}, {2, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        RadioTestBench bench;
        AnswerRead(bench.modem, c.band, [&c](AntennaSelectionTable& t) { PresentLevels(t, c.band, c.present); });
        EXPECT_CALL(bench.modem, VelNasSetAntennaSelection)
            .WillOnce([&c](uint8_t* bytes, uint8_t* result1, uint8_t* result2) {
                EXPECT_EQ(255, *result1);
                EXPECT_EQ(255, *result2);
                AntennaSelectionTable expected;
                InitializeAntennaSelectionTable(&expected);
                expected.bEntryCount = 1;
                Fill(expected.entries[0], c.band, c.count, c.written);
                EXPECT_EQ(0, std::memcmp(&expected, bytes, sizeof expected));
                return 0u;
            });
        RunAntennaSelectionWrite(Switches(c.tokens), bench.ports);
        EXPECT_EQ(L"  Antenna values set successfully", bench.console.output);
    }
}

TEST(AntennaSelectionWrite, OutOfRangeValuesAreRejectedAfterTheReadWithoutAWrite) {
    struct Case {
        std::vector<std::wstring> tokens;
        uint32_t readBand;
        std::array<uint8_t, 4> present;
    };
    const Case cases[] = {
        {AntSet(L"70", L"4", {L"0", L"1", L"0", L"1"}), 70, {0, 0, 0, 0}},
        {AntSet(L"257", L"4", {L"0", L"1", L"0", L"1"}), 1, {0, 0, 0, 0}},     // not band 1
        {AntSet(L"1", L"5", {L"0", L"1", L"0", L"1"}), 1, {0, 0, 0, 0}},
        {AntSet(L"1", L"2", {L"0", L"1"}), 1, {0, 0, 0, 0}},
        {AntSet(L"1", L"260", {L"0", L"1", L"0", L"1"}), 1, {0, 0, 0, 0}},     // not a count of 4
        // A count out of range needs no levels: three given, or none.
        {AntSet(L"1", L"259", {L"0", L"1", L"0"}), 1, {0, 0, 0, 0}},           // not a count of 3
        {AntSet(L"1", L"5", {L"0", L"1", L"0"}), 1, {0, 0, 0, 0}},
        {{L"-antset", L"-BAND", L"1", L"-GPIOLENGTH", L"0"}, 1, {0, 0, 0, 0}},
        {AntSet(L"1", L"2147483647", {L"0", L"1", L"0", L"1"}), 1, {0, 0, 0, 0}},
        {AntSet(L"1", L"4", {L"0", L"3", L"0", L"1"}), 1, {0, 0, 0, 0}},
        {AntSet(L"1", L"4", {L"0", L"258", L"0", L"1"}), 1, {0, 0, 0, 0}},     // not level 2
        {AntSet(L"1", L"3", {L"0", L"1", L"0"}), 1, {0, 0, 0, 7}},             // the kept fourth level
    };
    for (const Case& c : cases) {
        RadioTestBench bench;  // strict: a write would fail the test
        AnswerRead(bench.modem, c.readBand,
                   [&c](AntennaSelectionTable& t) { PresentLevels(t, static_cast<uint8_t>(c.readBand), c.present); });
        RunAntennaSelectionWrite(Switches(c.tokens), bench.ports);
        EXPECT_EQ(L"  Error: Value(s) out of range, refer to usage table for value ranges", bench.console.output);
    }
}

TEST(AntennaSelectionWrite, InvalidInputReadsNothing) {
    const std::vector<std::wstring> cases[] = {
        AntSet(L"1x", L"4", {L"0", L"1", L"0", L"1"}),
        AntSet(L"1", L"4", {L"0", L"1", L"0", L"-1"}),
        AntSet(L"1", L"3", {L"0", L"1", L"0", L"a"}),  // checked though the count does not reach it
        AntSet(L"1", L"4", {L"0", L"1", L"0"}),        // the fourth level is missing
        AntSet(L"", L"4", {L"0", L"1", L"0", L"1"}),
        {L"-antset"},
        AntSet(L"1", L"99999999999", {L"0", L"1", L"0", L"1"}),
        AntSet(L"2147483648", L"4", {L"0", L"1", L"0", L"1"}),
        AntSet(L"1", L"4", {L"0", L"1", L"0", L"2147483648"}),
    };
    for (const auto& tokens : cases) {
        RadioTestBench bench;
        RunAntennaSelectionWrite(Switches(tokens), bench.ports);
        EXPECT_EQ(L"  Error: invalid input", bench.console.output);
    }
}

TEST(AntennaSelectionWrite, FailedWriteShowsTheCode) {
    struct Case {
        uint32_t rc;
        uint8_t result1;
        uint8_t result2;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {7, 255, 255, L"  Error: Antenna set failed \n  Error code: 7"},
        {0, 0, 255, L"  Error: Antenna set failed \n  Error code: 0"},
        {0, 255, 1, L"  Error: Antenna set failed \n  Error code: 0"},
    };
    for (const Case& c : cases) {
        RadioTestBench bench;
        AnswerRead(bench.modem, 2, [](AntennaSelectionTable& t) { PresentLevels(t, 2, {0, 0, 0, 0}); });
        EXPECT_CALL(bench.modem, VelNasSetAntennaSelection).WillOnce([&c](uint8_t*, uint8_t* r1, uint8_t* r2) {
            *r1 = c.result1;
            *r2 = c.result2;
            return c.rc;
        });
        RunAntennaSelectionWrite(Switches(AntSet(L"2", L"4", {L"1", L"1", L"1", L"1"})), bench.ports);
        EXPECT_EQ(c.expected, bench.console.output);
    }
}

}  // namespace
}  // namespace wexal::radio
