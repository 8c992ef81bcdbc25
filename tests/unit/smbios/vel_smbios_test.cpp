// The SMBIOS reader on small hand-made tables: the eleven questions, the
// size protocol, every failure's trace line, and tables that are broken.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/toolbox/toolboxdebug.h"
#include "fakes/fake_firmware_table.h"
#include "smbios/vel_smbios.h"
#include "smbios_test_support.h"

namespace wexal::smbios {
namespace {

using fakes::FakeFirmwareTable;
using testing::Concat;
using testing::EndOfTable;
using testing::Fields;
using testing::Raw;
using testing::Structure;
using testing::TraceRecorder;
using testing::BiosStructure;
using testing::SystemStructure;
using testing::BaseboardStructure;
using testing::EnclosureStructure;
using testing::FullTable;

using testing::QuestionFn;

// Both calls of the size protocol; the text when both succeed.
struct Answer {
    bool sized = false;
    bool answered = false;
    uint32_t sizeReported = 0;
    uint32_t lengthAfter = 0;
    std::wstring text;
};
Answer AskTwice(CVelSmbios& reader, QuestionFn question) {
    Answer answer;
    uint32_t length = 0;
    answer.sized = (reader.*question)(nullptr, &length);
    if (!answer.sized) return answer;
    answer.sizeReported = length;
    std::vector<wchar_t> buffer(length + 1, L'\0');
    length += 1;
    answer.answered = (reader.*question)(buffer.data(), &length);
    answer.lengthAfter = length;
    if (answer.answered) answer.text.assign(buffer.data());
    return answer;
}

class VelSmbiosTest : public ::testing::Test {
protected:
    void Load(const std::vector<uint8_t>& table) {
        firmware.raw = Raw(table);
        ASSERT_TRUE(reader.Init());
        trace.lines.clear();
    }
    FakeFirmwareTable firmware;
    TraceRecorder trace;
    CVelSmbios reader{firmware, trace};
};

struct QuestionCase {
    const char* name;
    QuestionFn question;
    std::wstring expected;
    std::wstring sizeLine;  // empty for the byte fields, which trace nothing for a size query
    std::wstring answerLine;
};

TEST_F(VelSmbiosTest, EachQuestionAnswersItsFieldWithItsTraceLines) {
    const QuestionCase cases[] = {
        {"manufacturer", &CVelSmbios::GetSystemManufacturer, L"Contoso",
         L"SMBIS manufacturer string required length: 7 characters", L"SMBIOS manufacturer string: Contoso"},
        {"family", &CVelSmbios::GetSystemFamily, L"Book", L"SMBIS family string required length: 4 characters",
         L"SMBIOS family string: Book"},
        {"product", &CVelSmbios::GetSystemProductName, L"Book 14",
         L"SMBIS product name string required length: 7 characters", L"SMBIOS product name string: Book 14"},
        {"sku", &CVelSmbios::GetSystemSkuNumber, L"SKU-77", L"SMBIS SKU number string required length: 6 characters",
         L"SMBIOS SKU number string: SKU-77"},
        {"bios vendor", &CVelSmbios::GetBiosVendor, L"Velmaro BIOS Co.",
         L"SMBIS BIOS vendor string required length: 16 characters", L"SMBIOS BIOS vendor string: Velmaro BIOS Co."},
        {"bios version", &CVelSmbios::GetBiosVersion, L"V1.02",
         L"SMBIS BIOS version string required length: 5 characters", L"SMBIOS BIOS version string: V1.02"},
        {"major", &CVelSmbios::GetBiosMajorRelease, L"2", L"", L"SMBIOS BIOS major release string: 2"},
        {"minor", &CVelSmbios::GetBiosMinorRelease, L"17", L"", L"SMBIOS BIOS minor release string: 17"},
        {"enclosure", &CVelSmbios::GetEnclosureType, L"8a", L"", L"SMBIOS enclosure type: 8a"},
        {"board vendor", &CVelSmbios::GetBaseboardManufacturer, L"Contoso Boards",
         L"SMBIS baseboard manufacturer string required length: 14 characters",
         L"SMBIOS baseboard manufacturer string: Contoso Boards"},
        {"board product", &CVelSmbios::GetBaseboardProduct, L"MB-14",
         L"SMBIS baseboard product string required length: 5 characters",
         L"SMBIOS baseboard product string: MB-14"},
    };
    Load(FullTable());
    for (const QuestionCase& c : cases) {
        SCOPED_TRACE(c.name);
        trace.lines.clear();
        const Answer answer = AskTwice(reader, c.question);
        ASSERT_TRUE(answer.sized);
        ASSERT_TRUE(answer.answered);
        EXPECT_EQ(answer.sizeReported, c.expected.size());
        EXPECT_EQ(answer.lengthAfter, c.expected.size());
        EXPECT_EQ(answer.text, c.expected);
        std::vector<std::wstring> expectedLines;
        if (!c.sizeLine.empty()) expectedLines.push_back(c.sizeLine);
        expectedLines.push_back(c.answerLine);
        EXPECT_EQ(trace.Texts(), expectedLines);
        for (const auto& line : trace.lines) {
            EXPECT_EQ(line.traceClass, TBCT_INFO);
            EXPECT_EQ(line.level, TBDML_INFORMATION);
        }
    }
}

TEST_F(VelSmbiosTest, AsksTheFirmwareForTheRawSmbiosProviderTwice) {
    firmware.raw = Raw(FullTable());
    ASSERT_TRUE(reader.Init());
    EXPECT_EQ(firmware.tableCalls, 2);
    EXPECT_EQ(firmware.lastProvider, 0x52534D42u);
    EXPECT_EQ(firmware.lastTableId, 0u);
    EXPECT_TRUE(trace.lines.empty());
}

TEST_F(VelSmbiosTest, StringNumberZeroFailsWithoutATrace) {
    Load(Concat({BiosStructure(), SystemStructure(/*skuString=*/0), EndOfTable(2)}));
    uint32_t length = 99;
    EXPECT_FALSE(reader.GetSystemSkuNumber(nullptr, &length));
    EXPECT_TRUE(trace.lines.empty());
    EXPECT_TRUE(AskTwice(reader, &CVelSmbios::GetSystemFamily).answered);
}

TEST_F(VelSmbiosTest, StringNumberBeyondTheSetFailsWithoutATrace) {
    Load(Concat({SystemStructure(/*skuString=*/9), EndOfTable(2)}));
    uint32_t length = 0;
    EXPECT_FALSE(reader.GetSystemSkuNumber(nullptr, &length));
    EXPECT_TRUE(trace.lines.empty());
}

TEST_F(VelSmbiosTest, MissingTypeNamesTheTypeAndTheMethod) {
    struct Case {
        QuestionFn question;
        std::wstring line;
    };
    const Case cases[] = {
        {&CVelSmbios::GetBaseboardManufacturer,
         L"CVelSmbios::GetSmbiosString: Failed to retrieve manufacturer string because type 2 SMBIOS info not exist"},
        {&CVelSmbios::GetBaseboardProduct,
         L"CVelSmbios::GetSmbiosString: Failed to retrieve manufacturer string because type 2 SMBIOS info not exist"},
        {&CVelSmbios::GetBiosVersion,
         L"CVelSmbios::GetSmbiosString: Failed to retrieve manufacturer string because type 0 SMBIOS info not exist"},
        {&CVelSmbios::GetBiosMajorRelease,
         L"CVelSmbios::GetSmbiosValue: Failed to retrieve manufacturer string because type 0 SMBIOS info not exist"},
        {&CVelSmbios::GetEnclosureType,
         L"CVelSmbios::GetSmbiosValue: Failed to retrieve manufacturer string because type 3 SMBIOS info not exist"},
    };
    Load(Concat({SystemStructure(), EndOfTable(1)}));
    for (const Case& c : cases) {
        trace.lines.clear();
        uint32_t length = 0;
        EXPECT_FALSE((reader.*c.question)(nullptr, &length));
        ASSERT_EQ(trace.lines.size(), 1u);
        EXPECT_EQ(trace.lines[0].text, c.line);
        EXPECT_EQ(trace.lines[0].level, TBDML_ERROR);
        EXPECT_EQ(trace.lines[0].traceClass, TBCT_INFO);
    }
}

TEST_F(VelSmbiosTest, TheLastOfTwoStructuresOfATypeAnswers) {
    const auto first = Structure(2, 0x10, Fields(0x08, {{0x04, 1}, {0x05, 2}}), {"First Boards", "FB-1"});
    const auto second = Structure(2, 0x11, Fields(0x08, {{0x04, 2}, {0x05, 1}}), {"SB-2", "Second Boards"});
    Load(Concat({first, second, EndOfTable(0x12)}));
    EXPECT_EQ(AskTwice(reader, &CVelSmbios::GetBaseboardManufacturer).text, L"Second Boards");
    EXPECT_EQ(AskTwice(reader, &CVelSmbios::GetBaseboardProduct).text, L"SB-2");
}

TEST_F(VelSmbiosTest, StringAtTheClosingNulSizesToZeroThenFailsToConvert) {
    // Two strings; field 0x05 points at number 3, which is the set's closing NUL.
    Load(Concat({Structure(2, 0, Fields(0x08, {{0x04, 1}, {0x05, 3}}), {"Maker", "Board"}), EndOfTable(1)}));
    const Answer answer = AskTwice(reader, &CVelSmbios::GetBaseboardProduct);
    EXPECT_TRUE(answer.sized);
    EXPECT_EQ(answer.sizeReported, 0u);
    EXPECT_FALSE(answer.answered);
    EXPECT_EQ(trace.Texts(), (std::vector<std::wstring>{
                                 L"SMBIS baseboard product string required length: 0 characters",
                                 L"CVelSmbios::GetStringInfo: MultiByteToWideChar failed, GLE: 87"}));
    EXPECT_EQ(trace.lines.back().level, TBDML_ERROR);
}

TEST_F(VelSmbiosTest, ConversionFailureTracesTheErrorOfTheCodePage) {
    Load(FullTable());
    firmware.failConversion = true;
    EXPECT_FALSE(AskTwice(reader, &CVelSmbios::GetSystemManufacturer).answered);
    EXPECT_EQ(trace.lines.back().text, L"CVelSmbios::GetStringInfo: MultiByteToWideChar failed, GLE: 1113");
}

TEST_F(VelSmbiosTest, ByteFieldsInTheirRadix) {
    struct Case {
        uint8_t major, minor, enclosure;
        std::wstring majorText, minorText, enclosureText;
    };
    const Case cases[] = {
        {0x02, 0x00, 0x8A, L"2", L"0", L"8a"},
        {0x00, 0x09, 0x03, L"0", L"9", L"3"},
        {0xFF, 0x64, 0x1F, L"255", L"100", L"1f"},
        {0x0A, 0x0A, 0x00, L"10", L"10", L"0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.enclosure);
        Load(Concat({BiosStructure(c.major, c.minor), EnclosureStructure(c.enclosure), EndOfTable(2)}));
        const Answer major = AskTwice(reader, &CVelSmbios::GetBiosMajorRelease);
        const Answer minor = AskTwice(reader, &CVelSmbios::GetBiosMinorRelease);
        const Answer enclosure = AskTwice(reader, &CVelSmbios::GetEnclosureType);
        EXPECT_EQ(major.text, c.majorText);
        EXPECT_EQ(major.sizeReported, c.majorText.size());
        EXPECT_EQ(minor.text, c.minorText);
        EXPECT_EQ(enclosure.text, c.enclosureText);
        EXPECT_EQ(enclosure.lengthAfter, c.enclosureText.size());
    }
}

TEST_F(VelSmbiosTest, ValueInAnyRadixTheRuntimeAcceptsAndNoOther) {
    Load(Concat({EnclosureStructure(0xFF), EndOfTable(1)}));
    const std::pair<int32_t, std::wstring> accepted[] = {{2, L"11111111"}, {8, L"377"}, {36, L"73"}};
    for (const auto& [radix, expected] : accepted) {
        wchar_t text[9];
        uint32_t length = 9;
        ASSERT_TRUE(reader.GetSmbiosValue(3, 0x05, text, &length, radix)) << radix;
        EXPECT_EQ(std::wstring(text), expected);
        EXPECT_EQ(length, expected.size());
    }
    for (int32_t radix : {0, 1, 37}) {
        trace.lines.clear();
        uint32_t length = 0;
        EXPECT_FALSE(reader.GetSmbiosValue(3, 0x05, nullptr, &length, radix)) << radix;
        EXPECT_EQ(trace.Texts(),
                  std::vector<std::wstring>{L"CVelSmbios::GetSmbiosValue: Failed to convert 255 to wchar string"});
    }
}

TEST_F(VelSmbiosTest, ValueIntoABufferWithoutRoomForTheTerminatorIsRefused) {
    Load(Concat({BiosStructure(0xFF), EndOfTable(1)}));
    wchar_t text[4] = {L'x', L'x', L'x', L'#'};
    uint32_t length = 3;
    EXPECT_FALSE(reader.GetBiosMajorRelease(text, &length));
    EXPECT_EQ(text[0], L'\0');
    EXPECT_EQ(text[2], L'\0');
    EXPECT_EQ(text[3], L'#');
    EXPECT_EQ(trace.Texts(),
              std::vector<std::wstring>{L"CVelSmbios::GetSmbiosValue: Buffer too small, 4 characters needed"});
}

TEST_F(VelSmbiosTest, NonAsciiBytesGoThroughTheCodePageConversion) {
    Load(Concat({Structure(1, 0, Fields(0x1B, {{0x04, 1}}), {"Soci\xE9t\xE9 \xA9"}), EndOfTable(1)}));
    const Answer answer = AskTwice(reader, &CVelSmbios::GetSystemManufacturer);
    EXPECT_EQ(answer.text, L"Soci\u00E9t\u00E9 \u00A9");
    EXPECT_EQ(answer.sizeReported, 9u);
}

TEST_F(VelSmbiosTest, BufferAsLongAsTheStringIsFilledUnterminated) {
    Load(FullTable());
    for (uint32_t capacity : {7u, 3u}) {
        trace.lines.clear();
        wchar_t text[9];
        std::fill(std::begin(text), std::end(text), L'#');
        uint32_t length = capacity;
        ASSERT_TRUE(reader.GetSystemManufacturer(text, &length));
        EXPECT_EQ(std::wstring(text, capacity), std::wstring(L"Contoso").substr(0, capacity));
        EXPECT_EQ(text[capacity], L'#') << "written past the capacity";
        EXPECT_EQ(length, capacity);
        const std::wstring copied = L"CVelSmbios::GetStringInfo: pString buffer too small, " +
                                    std::to_wstring(capacity) + L" bytes copied";
        EXPECT_EQ(trace.Texts(), (std::vector<std::wstring>{
                                     copied, L"SMBIOS manufacturer string: " +
                                                 std::wstring(L"Contoso").substr(0, capacity)}));
    }
}

TEST_F(VelSmbiosTest, MissingLengthVariableIsRefusedWithATrace) {
    Load(FullTable());
    wchar_t text[16] = {};
    EXPECT_FALSE(reader.GetSystemManufacturer(text, nullptr));
    EXPECT_FALSE(reader.GetEnclosureType(text, nullptr));
    EXPECT_EQ(trace.Texts(), (std::vector<std::wstring>{
                                 L"CVelSmbios::GetSmbiosString: NULL string length pointer, error out",
                                 L"CVelSmbios::GetSmbiosValue: NULL string length pointer, error out"}));
}

TEST_F(VelSmbiosTest, FieldsPastAShortStructureAreAbsentNotReadFromItsStrings) {
    // An SMBIOS 2.3 table: the system structure ends before SKU (0x19) and
    // family (0x1A), the BIOS structure before the release bytes (0x14). The
    // bytes at those offsets are the string set: \x01 would be "string 1".
    const auto bios = Structure(0, 0, Fields(0x14, {{0x04, 1}}), {"\x01\x02 BIOS"});
    const auto system = Structure(1, 1, Fields(0x19, {{0x04, 1}, {0x05, 2}}), {"\x01\x01Maker", "Model"});
    Load(Concat({bios, system, EndOfTable(2)}));
    for (QuestionFn question : {&CVelSmbios::GetSystemSkuNumber, &CVelSmbios::GetSystemFamily,
                                &CVelSmbios::GetBiosMajorRelease, &CVelSmbios::GetBiosMinorRelease}) {
        uint32_t length = 0;
        EXPECT_FALSE((reader.*question)(nullptr, &length));
    }
    EXPECT_TRUE(trace.lines.empty());
    EXPECT_EQ(AskTwice(reader, &CVelSmbios::GetSystemProductName).text, L"Model");
}

TEST_F(VelSmbiosTest, QuestionsBeforeInitAndAfterReleaseFailSilently) {
    const QuestionFn questions[] = {&CVelSmbios::GetSystemManufacturer, &CVelSmbios::GetEnclosureType};
    firmware.raw = Raw(FullTable());
    for (QuestionFn question : questions) {
        uint32_t length = 0;
        EXPECT_FALSE((reader.*question)(nullptr, &length));
    }
    ASSERT_TRUE(reader.Init());
    reader.Release();
    for (QuestionFn question : questions) {
        uint32_t length = 0;
        EXPECT_FALSE((reader.*question)(nullptr, &length));
    }
    EXPECT_TRUE(trace.lines.empty());
}

TEST_F(VelSmbiosTest, InitFailures) {
    struct Case {
        const char* name;
        std::optional<uint32_t> sizeResult, dataResult;
        std::wstring line;
        bool questionsTraceMissingType;
    };
    const Case cases[] = {
        {"no size", 0u, std::nullopt,
         L"CVelSmbios::Init: GetSystemFirmwareTable failed to get SMBIOS buffer length, GLE: 1", false},
        {"no data", std::nullopt, 0u,
         L"CVelSmbios::Init: GetSystemFirmwareTable failed to get SMBIOS buffer data, GLE: 1", true},
        // The table grew between the calls: the buffer was not filled.
        {"grown", std::nullopt, 4096u,
         L"CVelSmbios::Init: GetSystemFirmwareTable failed to get SMBIOS buffer data, GLE: 1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFirmwareTable failing(Raw(FullTable()));
        failing.sizeCallResult = c.sizeResult;
        failing.dataCallResult = c.dataResult;
        failing.scriptedError = 1;
        TraceRecorder recorder;
        CVelSmbios smbios(failing, recorder);
        EXPECT_FALSE(smbios.Init());
        ASSERT_EQ(recorder.lines.size(), 1u);
        EXPECT_EQ(recorder.lines[0].text, c.line);
        EXPECT_EQ(recorder.lines[0].level, TBDML_ERROR);
        recorder.lines.clear();
        uint32_t length = 0;
        EXPECT_FALSE(smbios.GetSystemManufacturer(nullptr, &length));
        EXPECT_EQ(recorder.lines.size(), c.questionsTraceMissingType ? 1u : 0u);
    }
}

TEST_F(VelSmbiosTest, EmptyTableIsReadButAnswersNothing) {
    Load({});
    uint32_t length = 0;
    EXPECT_FALSE(reader.GetSystemManufacturer(nullptr, &length));
    EXPECT_EQ(trace.lines.size(), 1u);
}

TEST_F(VelSmbiosTest, WalkGoesOnPastTheEndOfTableStructure) {
    Load(Concat({SystemStructure(), EndOfTable(1), BaseboardStructure()}));
    EXPECT_EQ(AskTwice(reader, &CVelSmbios::GetBaseboardProduct).text, L"MB-14");
}

// Malformed tables: the whole structures before the fault are indexed, the
// one at the fault and everything after it are not.
TEST(VelSmbiosMalformedTable, KeepsTheWholeStructuresAndStops) {
    const std::vector<uint8_t> good = Concat({SystemStructure(), EnclosureStructure(0x03)});
    const std::vector<uint8_t> board = BaseboardStructure();
    struct Case {
        const char* name;
        std::vector<uint8_t> raw;
    };
    auto rawOf = [](std::vector<uint8_t> table) { return Raw(table); };
    auto truncated = [&](size_t keep) {
        std::vector<uint8_t> t = Concat({good, board});
        t.resize(good.size() + keep);
        return rawOf(t);
    };
    auto withLengthByte = [&](uint8_t lengthByte) {
        std::vector<uint8_t> b = board;
        b[1] = lengthByte;
        return rawOf(Concat({good, b, BiosStructure()}));
    };
    std::vector<uint8_t> declaredTooLong = rawOf(Concat({good, board}));
    declaredTooLong.resize(declaredTooLong.size() - 3);  // data ends inside the board's strings
    std::vector<uint8_t> headerOnly = rawOf(good);
    headerOnly.resize(6);

    const Case cases[] = {
        {"zero length byte", withLengthByte(0)},
        {"length byte below the header", withLengthByte(3)},
        {"formatted area past the end", withLengthByte(200)},
        {"header cut after two bytes", truncated(2)},
        {"formatted area cut", truncated(6)},
        {"string set without its double NUL", truncated(board.size() - 1)},
        {"Length larger than the data", declaredTooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFirmwareTable firmware(c.raw);
        TraceRecorder recorder;
        CVelSmbios reader(firmware, recorder);
        ASSERT_TRUE(reader.Init());
        EXPECT_EQ(AskTwice(reader, &CVelSmbios::GetSystemProductName).text, L"Book 14");
        EXPECT_EQ(AskTwice(reader, &CVelSmbios::GetEnclosureType).text, L"3");
        recorder.lines.clear();
        uint32_t length = 0;
        EXPECT_FALSE(reader.GetBaseboardProduct(nullptr, &length));
        EXPECT_FALSE(reader.GetBiosVendor(nullptr, &length));
        EXPECT_EQ(recorder.lines.size(), 2u) << "both types must be missing";
    }

    // Raw data shorter than its own 8-byte header holds no table at all.
    FakeFirmwareTable firmware(headerOnly);
    TraceRecorder recorder;
    CVelSmbios reader(firmware, recorder);
    ASSERT_TRUE(reader.Init());
    uint32_t length = 0;
    EXPECT_FALSE(reader.GetSystemProductName(nullptr, &length));
}

}  // namespace
}  // namespace wexal::smbios
