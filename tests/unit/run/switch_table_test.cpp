/*
 * Pins how command-line and input-file tokens become switches with value lists, and how single
 * tokens are classed. SwitchTable is filled by ParseCommandLine or ParseSwitchTokens, both
 * returning the number of distinct switches, and is then queried by exact name. ValuePositions
 * works on argv directly, without a table. The last two tests cover digit checking and the usage
 * text, both seen through what reaches a fake console.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_console.h"
#include "run/switch_table.h"
#include "frontend/usage.h"

namespace wexal::run {
namespace {

using Tokens = std::vector<std::wstring>;

TEST(SwitchTable, ParsesTokensIntoSwitchesAndValues) {
    struct Case {
        Tokens tokens;
        int32_t count;
        std::wstring name;
        Tokens values;  // the switch's whole list
    };
    // A switch given no value still has one, the empty string at index 0. A repeated switch counts
    // once: -rs 5 -rs 10 20 is one switch holding 5 and 20.
    const Case cases[] = {
        {{L"-chp", L"1234", L"5678", L"5678"}, 1, L"-chp", {L"1234", L"5678", L"5678"}},
        {{L"-rs", L"-ts"}, 2, L"-rs", {L""}},
        {{L"-rs", L"5", L"-rs", L"10", L"20"}, 1, L"-rs", {L"5", L"20"}},
        {{L"-th", L"-70"}, 1, L"-th", {L"-70"}},             // a negative number is a value
        {{L"-bnd", L"-", L"*"}, 1, L"-bnd", {L"-", L"*"}},   // so is a lone - and a *
        {{L"-mod", L"0|1|3"}, 1, L"-mod", {L"0|1|3"}},
        {{L"foo", L"-im"}, 1, L"-im", {L""}},                // values before the first switch are dropped
        {{L"?x"}, 1, L"?x", {L""}},
        {{L"-o:", L""}, 1, L"-o:", {L""}},
        {{L"-rs", L"", L"10"}, 1, L"-rs", {L"", L"10"}},     // two spaces in an input file
    };
    for (const Case& c : cases) {
        SwitchTable table;
        EXPECT_EQ(table.ParseSwitchTokens(c.tokens), c.count);
        ASSERT_TRUE(table.HasSwitch(c.name));
        for (size_t i = 0; i < c.values.size(); ++i) {
            EXPECT_EQ(table.GetSwitchValue(c.name, static_cast<int32_t>(i), L"DEFAULT"), c.values[i]);
        }
        // One index past the list must give the caller's default, which shows that the list ends
        // there.
        EXPECT_EQ(table.GetSwitchValue(c.name, static_cast<int32_t>(c.values.size()), L"DEFAULT"), L"DEFAULT");
    }
}

TEST(SwitchTable, RecognisesSwitchTokens) {
    struct Case {
        const wchar_t* token;
        bool isSwitch;
    };
    // A lone ? is a switch, but a dash needs a character after it that is not a digit, so -70
    // stays a value. Case does not matter here.
    const Case cases[] = {{L"?", true},      {L"?x", true},  {L"-im", true}, {L"-o:", true}, {L"-5", false},
                          {L"-70", false},   {L"-", false},  {L"*", false},  {L"", false},   {L"im", false},
                          {L"-rs10", true},  {L"-IM", true}};
    for (const Case& c : cases) EXPECT_EQ(SwitchTable::IsSwitchToken(c.token), c.isSwitch);
}

TEST(SwitchTable, NamesAreExactAndCaseSensitive) {
    SwitchTable table;
    const wchar_t* argv[] = {L"WEXAL.exe", L"-IM", L"-rs10", L"-o:report"};
    // Four arguments less the program path leave three switches. -rs10 is a name of its own, not
    // -rs with the value 10.
    EXPECT_EQ(table.ParseCommandLine(4, argv), 3);
    EXPECT_FALSE(table.HasSwitch(L"-im"));
    EXPECT_FALSE(table.HasSwitch(L"-rs"));
    EXPECT_FALSE(table.HasSwitch(L"-o:"));
    EXPECT_TRUE(table.HasSwitch(L"-o:report"));
}

TEST(SwitchTable, CommandLineSkipsProgramPathAndCountsOnlySwitches) {
    SwitchTable table;
    const wchar_t* onlyValues[] = {L"WEXAL.exe", L"1", L"2"};
    EXPECT_EQ(table.ParseCommandLine(3, onlyValues), 0);
    const wchar_t* none[] = {L"WEXAL.exe"};
    EXPECT_EQ(table.ParseCommandLine(1, none), 0);
    const wchar_t* chp[] = {L"WEXAL.exe", L"-chp", L"1234"};
    EXPECT_EQ(table.ParseCommandLine(3, chp), 1);
    EXPECT_EQ(table.GetSwitchValue(L"-chp", 1, L"ERRVAL"), L"ERRVAL");
    // A second parse starts from an empty table.
    EXPECT_EQ(table.ParseCommandLine(1, none), 0);
    EXPECT_FALSE(table.HasSwitch(L"-chp"));
}

TEST(SwitchTable, FindsEveryValuePositionOfASwitch) {
    struct Case {
        const char* name;
        std::vector<const wchar_t*> argv;
        std::vector<int32_t> positions;
    };
    // Positions are argv indexes with the program path at 0. In the repeated case -chp stands at 1
    // and 3, so its values are at 2, 4 and 5.
    const Case cases[] = {
        {"three PINs", {L"wexal", L"-chp", L"1234", L"5678", L"5678", L"-im"}, {2, 3, 4}},
        {"other switches' values are not taken", {L"wexal", L"-rs", L"1234", L"-chp", L"1", L"-ts", L"2"}, {4}},
        {"a repeated switch's values too", {L"wexal", L"-chp", L"1", L"-chp", L"2", L"3"}, {2, 4, 5}},
        {"values before any switch", {L"wexal", L"1234", L"-chp"}, {}},
        {"a negative number is a value", {L"wexal", L"-chp", L"-12", L"-ic", L"-34"}, {2}},
        {"switch absent", {L"wexal", L"-im", L"1234"}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SwitchTable::ValuePositions(static_cast<int32_t>(c.argv.size()), c.argv.data(), L"-chp"),
                  c.positions)
            << c.name;
    }
}

TEST(IsAllDigits, ReportsFirstBadCharacterOnce) {
    const std::wstring values[] = {L"12", L"x3", L"y"};
    fakes::FakeConsole console;
    // Both x3 and y are bad, yet one message is written.
    EXPECT_FALSE(IsAllDigits(console, values, 3));
    EXPECT_EQ(console.output, L"  Error: invalid input");
    fakes::FakeConsole quiet;
    EXPECT_TRUE(IsAllDigits(quiet, values, 1));
    // A count of zero and an empty string both pass: neither holds a character that could be
    // wrong.
    EXPECT_TRUE(IsAllDigits(quiet, values, 0));
    const std::wstring empty[] = {L""};
    EXPECT_TRUE(IsAllDigits(quiet, empty, 1));
    EXPECT_EQ(quiet.output, L"");
}

TEST(PrintUsage, WritesEveryLineAsItsOwnWrite) {
    fakes::FakeConsole console;
    frontend::PrintUsage(console);
    // Must stop the test on a mismatch, as index 64 is read below. A usage line added or removed
    // can shift the indexes as well as the count.
    ASSERT_EQ(console.writes.size(), 65u);
    EXPECT_EQ(console.writes.front(), L"\r\nUsage:\r\n");
    EXPECT_EQ(console.writes[24], L"  ex1. WEXAL.exe -im -ic -rs 10 -ts -conf -o: C:\\Test\\Device\r\n");
    EXPECT_EQ(console.writes[61], L"  ex10. WEXAL.exe -ant * -mod * -bnd 2 -chan 850 -bw * -th -80 -o: C:\\Test\\Device\r\n");
    EXPECT_EQ(console.writes[63], L"\r\n");
    EXPECT_EQ(console.writes[64], L"\r\n");
}

}  // namespace
}  // namespace wexal::run
