// The strict JSON reader: values as written, and the line and reason for
// what it refuses.
#include <gtest/gtest.h>

#include <string>

#include "viewer/json_document.h"

namespace wexal::viewer {
namespace {

// Hands literal documents to ReadJsonDocument and checks the tree of JsonValue nodes and the fault
// that come back. A good document gives a root and no fault; a broken one gives a fault with its
// line and message, and may still give a root with what was read before the break. Member looks a
// key up and gives nullptr for one that is missing, so the tests dereference only keys that their
// literal holds.
TEST(JsonDocument, ReadsValuesWithTheirLines) {
    const JsonDocument document = ReadJsonDocument(
        "{\n  \"imei\": \"359072061234567\",\n  \"level\": -65,\n  \"ratio\": 1.5e1,\n  \"ok\": true,\n"
        "  \"none\": null,\n  \"list\": [1, {\"a\": []}]\n}\n");
    ASSERT_FALSE(document.fault) << document.fault->message;
    const JsonValue& root = *document.root;
    ASSERT_EQ(root.kind, JsonValue::Kind::kObject);
    EXPECT_EQ(root.Member("imei")->text, "359072061234567");
    EXPECT_EQ(root.Member("imei")->line, 2);
    const JsonValue& level = *root.Member("level");
    EXPECT_TRUE(level.integral);
    EXPECT_EQ(level.integer, -65);
    // 1.5e1 equals the whole number 15 and is still not integral, so the value alone does not
    // decide; such a number is read from the number field.
    EXPECT_FALSE(root.Member("ratio")->integral);
    EXPECT_EQ(root.Member("ratio")->number, 15.0);
    EXPECT_TRUE(root.Member("ok")->boolean);
    EXPECT_EQ(root.Member("none")->kind, JsonValue::Kind::kNull);
    EXPECT_EQ(root.Member("list")->items.at(1).Member("a")->kind, JsonValue::Kind::kArray);
    EXPECT_EQ(root.Member("list")->line, 7);
    EXPECT_EQ(root.Member("missing"), nullptr);
}

// The raw string passes the backslashes on untouched, so it is the reader that decodes them. The
// pair d83d de00 joins into U+1F600, four bytes in UTF-8, while the lone d800 turns into U+FFFD
// and the x after it is kept. The escaped NUL stays in the text as a real character, hence the
// length 3 in its comparison.
TEST(JsonDocument, DecodesEscapesAsWritten) {
    const JsonDocument document =
        ReadJsonDocument(R"(["\"\\\/\b\f\n\r\t", "caf\u00e9 \u20ac \ud83d\ude00", "\ud800x", "<\u0000>", "Ä"])");
    ASSERT_FALSE(document.fault) << document.fault->message;
    const auto& items = document.root->items;
    EXPECT_EQ(items[0].text, "\"\\/\b\f\n\r\t");
    EXPECT_EQ(items[1].text, "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80");
    EXPECT_EQ(items[2].text, "\xEF\xBF\xBDx");  // a lone surrogate
    EXPECT_EQ(items[3].text, std::string("<\0>", 3));
    EXPECT_EQ(items[4].text, "\xC3\x84");
}

struct FaultCase {
    const char* name;
    std::string document;
    int line;
    // A part of the expected message, searched for and not compared whole, so the wording around
    // it is free to differ.
    std::string message;
};

// Puts 100000 different keys, k0 to k99999, on one line. The comma left before the closing brace
// would be a fault too, but the case expects the complaint about the number of keys, so the reader
// must give up before it gets there.
std::string ManyKeys() {
    std::string object = "{";
    for (int i = 0; i < 100000; ++i) {
        object += "\"k";
        object += std::to_string(i);
        object += "\": 0, ";
    }
    object += "}";
    return object;
}

TEST(JsonDocument, ACutShortDocumentKeepsWhatCameBeforeTheCut) {
    const JsonDocument document =
        ReadJsonDocument("{\"imei\": \"3590\",\n \"samples\": [{\"rssi\": -62}, {\"rssi\": -6");
    // Fault and root are both set here: the objects and the list still open at the cut stay in the
    // tree, down to the second sample.
    ASSERT_TRUE(document.fault);
    ASSERT_TRUE(document.root);
    EXPECT_EQ(document.root->Member("imei")->text, "3590");
    const auto& samples = document.root->Member("samples")->items;
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0].Member("rssi")->integer, -62);
    EXPECT_EQ(samples[1].Member("rssi")->kind, JsonValue::Kind::kNumber);  // "-6" was read whole
    // Blank text holds no value that could be kept, so there is no root either.
    EXPECT_FALSE(ReadJsonDocument("  ").root);
}

class JsonFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(JsonFaults, NameTheLineAndTheReason) {
    const JsonDocument document = ReadJsonDocument(GetParam().document);
    ASSERT_TRUE(document.fault);
    EXPECT_EQ(document.fault->line, GetParam().line);
    EXPECT_NE(document.fault->message.find(GetParam().message), std::string::npos) << document.fault->message;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonFaults,
    ::testing::Values(FaultCase{"Truncated", "{\n \"samples\": [\n  {\"rssi\": -62},\n", 4,
                                "the report is not complete"},
                      FaultCase{"TrailingComma", "[1,\n2,\n]", 3, "expected a JSON value, found ']'"},
                      FaultCase{"Comment", "{\n// note\n}", 2, "expected a key in quotes, found '/'"},
                      FaultCase{"KeyTwice", "{\"a\": 1,\n \"a\": 2}", 2, "the key \"a\" is given twice"},
                      FaultCase{"LeadingZero", "[012]", 1, "leading zero"},
                      FaultCase{"BadEscape", "[\"\\x41\"]", 1, "the escape \\x"},
                      FaultCase{"RawLineBreakInString", "[\"a\nb\"]", 1, "a line break inside a string"},
                      FaultCase{"NotUtf8", "[\"caf\xE9\"]", 1, "not UTF-8"},
                      FaultCase{"TwoDocuments", "{}\n{}", 2, "more after the end"},
                      FaultCase{"Empty", " \n", 2, "holds no JSON value"},
                      FaultCase{"TooDeep", std::string(100, '['), 1, "nested deeper"},
                      FaultCase{"KeysWithoutEnd", ManyKeys(), 1, "more keys than a report's"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wexal::viewer
