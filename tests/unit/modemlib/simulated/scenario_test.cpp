#include "scenario.h"

#include <gtest/gtest.h>

#include "simulated_schema.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace wexal::sim {
namespace {

Scenario ParseClean(const std::string& text) {
    std::vector<std::string> errors;
    Scenario scenario = Scenario::Parse(text, SimulatedModemSchema(), &errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    return scenario;
}

int64_t NumberAt(const Scenario& scenario, const char* operation, const char* field, uint64_t call,
                 std::vector<int64_t> key = {}) {
    const Value* value = scenario.Find(operation, field, call, key);
    EXPECT_NE(value, nullptr) << operation << "." << field << " call " << call;
    return value ? value->number : -999999;
}

TEST(ScenarioTest, SequenceGivesCallNTheNthValueAndRepeatsTheLast) {
    Scenario scenario = ParseClean("GetPower.result = 0, 8, 8, 0\nGetPower.mode = 2\n");
    const int64_t expected[] = {0, 8, 8, 0, 0, 0};
    for (uint64_t call = 1; call <= 6; ++call) {
        EXPECT_EQ(NumberAt(scenario, "GetPower", "result", call), expected[call - 1]) << "call " << call;
        EXPECT_EQ(NumberAt(scenario, "GetPower", "mode", call), 2);
    }
    EXPECT_EQ(scenario.Find("SetPower", "result", 1), nullptr);
}

TEST(ScenarioTest, NumbersAndStringsAreReadAsWritten) {
    struct Case {
        const char* line;
        const char* operation;
        const char* field;
        int64_t number;
        const char* text;  // null for a number
    } cases[] = {
        {"VelWWANConnect.mask = 0x3", "VelWWANConnect", "mask", 3, nullptr},
        {"VelWWANConnect.mask = 0XFFFFFFFF", "VelWWANConnect", "mask", 0xFFFFFFFFLL, nullptr},
        {"VelGetSignalStrengthInfo.lteRssi = -128", "VelGetSignalStrengthInfo", "lteRssi", -128, nullptr},
        {"VelGetSignalStrengthInfo.lteRsrp = -0x50", "VelGetSignalStrengthInfo", "lteRsrp", -80, nullptr},
        {"GetModelID.model = \"QW7411\"", "GetModelID", "model", 0, "QW7411"},
        {"GetModelID.model = \"a\\\\b\\\"c\\n\\r\\t\\x41\"", "GetModelID", "model", 0, "a\\b\"c\n\r\tA"},
        {"GetModelID.model = \"x # not a comment, nor = a split\" # a comment", "GetModelID", "model", 0,
         "x # not a comment, nor = a split"},
        {"  GetModelID.model=\"\"  ", "GetModelID", "model", 0, ""},
    };
    for (const Case& c : cases) {
        Scenario scenario = ParseClean(c.line);
        const Value* value = scenario.Find(c.operation, c.field, 1);
        ASSERT_NE(value, nullptr) << c.line;
        if (c.text) {
            EXPECT_EQ(value->kind, Value::Kind::kText) << c.line;
            EXPECT_EQ(value->text, c.text) << c.line;
        } else {
            EXPECT_EQ(value->kind, Value::Kind::kNumber) << c.line;
            EXPECT_EQ(value->number, c.number) << c.line;
        }
    }
}

TEST(ScenarioTest, StringSequencesSplitOnlyOutsideQuotes) {
    Scenario scenario = ParseClean("GetModelID.model = \"A, B\", keep, \"C\"\n");
    EXPECT_EQ(scenario.Find("GetModelID", "model", 1)->text, "A, B");
    EXPECT_EQ(scenario.Find("GetModelID", "model", 2)->kind, Value::Kind::kKeep);
    EXPECT_EQ(scenario.Find("GetModelID", "model", 3)->text, "C");
}

TEST(ScenarioTest, KeyedEntriesMatchExactlyOrByWildcardAndTheLastLineWins) {
    Scenario scenario = ParseClean(
        "VelNasGetRssiFtm.rssi = -700\n"
        "VelNasGetRssiFtm.rssi[1,*,*,*,*] = -900\n"
        "VelNasGetRssiFtm.rssi[1,3,2,850,4] = -655\n"
        "VelNasGetRssiFtm.rssi[0, 3, 2, -5, 4] = -10, -20\n");
    struct Case {
        std::vector<int64_t> key;
        uint64_t call;
        int64_t expected;
    } cases[] = {
        {{1, 3, 2, 850, 4}, 1, -655},  // exact, written after the wildcard
        {{1, 3, 2, 851, 4}, 1, -900},  // only the wildcard matches
        {{0, 3, 2, 850, 4}, 1, -700},  // nothing keyed: the plain setting
        {{0, 3, 2, -5, 4}, 1, -10},    // negative key, sequence by call number
        {{0, 3, 2, -5, 4}, 7, -20},
    };
    for (const Case& c : cases) EXPECT_EQ(NumberAt(scenario, "VelNasGetRssiFtm", "rssi", c.call, c.key), c.expected);

    Scenario later = ParseClean("GetSarBackoff.backoff[0,1,1,0,1] = 5\nGetSarBackoff.backoff[*,*,*,*,*] = 7\n");
    EXPECT_EQ(NumberAt(later, "GetSarBackoff", "backoff", 1, {0, 1, 1, 0, 1}), 7);
    EXPECT_TRUE(later.HasKeyedMatch("GetSarBackoff", "backoff", std::vector<int64_t>{3, 3, 3, 3, 3}));
    EXPECT_FALSE(later.HasKeyed("GetSarBackoff", "result"));
}

TEST(ScenarioTest, BadLinesAreReportedAndSkippedWhileTheRestApplies) {
    struct Case {
        const char* line;
        const char* message;  // part of the error text
    } cases[] = {
        {"GetModel.model = \"x\"", "unknown operation 'GetModel'"},
        {"GetModelID.modell = \"x\"", "unknown key 'GetModelID.modell'"},
        {"GetModelID.model = 5", "takes a quoted string"},
        {"GetPower.mode = \"2\"", "a string for the number field"},
        {"GetPower.mode = 12abc", "bad number"},
        {"GetPower.mode = 0x1FFFFFFFF", "out of range"},
        {"VelGetSignalStrengthInfo.lteRssi = 256", "out of range"},
        {"GetPower.mode =", "missing value"},
        {"GetPower.mode", "expected Operation.field = value"},
        {"GetPower.result = keep", "no result code"},
        {"GetPower.mode[1] = 2", "takes no key"},
        {"GetSarBackoff.backoff[1,2] = 2", "takes 5 key(s)"},
        {"GetModelID.model = \"open", "unterminated string"},
        {"GetModelID.model = \"\\q\"", "unknown escape"},
        {"GetModelID.model = \"\\x4\"", "bad \\x escape"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        Scenario scenario = Scenario::Parse(std::string("# heading\n\n") + c.line + "\r\nGetPower.mode = 2\n", SimulatedModemSchema(), &errors);
        ASSERT_EQ(errors.size(), 1u) << c.line;
        EXPECT_NE(errors[0].find("line 3: "), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.message), std::string::npos) << c.line << " gave: " << errors[0];
        EXPECT_EQ(NumberAt(scenario, "GetPower", "mode", 1), 2) << c.line;
    }
}

TEST(ScenarioTest, ByteOrderMarkAndCrLfLineEndsAreAccepted) {
    Scenario scenario = ParseClean("\xEF\xBB\xBFGetModelID.model = \"QW7411\"\r\nGetPower.mode = 2\r\n");
    EXPECT_EQ(scenario.Find("GetModelID", "model", 1)->text, "QW7411");
    EXPECT_EQ(NumberAt(scenario, "GetPower", "mode", 1), 2);
}

// The examples shipped for station-script authors must stay valid.
TEST(ScenarioTest, ShippedExampleScenariosParseWithoutErrors) {
    namespace fs = std::filesystem;
    int files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(WEXAL_SIM_SCENARIOS_DIR)) {
        if (entry.path().extension() != ".scenario") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::vector<std::string> errors;
        Scenario::Parse(text.str(), SimulatedModemSchema(), &errors);
        EXPECT_TRUE(errors.empty()) << entry.path().filename().string() << ": " << errors.front();
        ++files;
    }
    EXPECT_GT(files, 0) << "no example scenarios found in " << WEXAL_SIM_SCENARIOS_DIR;
}

}  // namespace
}  // namespace wexal::sim
