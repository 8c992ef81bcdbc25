// The table rebuilt from /sys/class/dmi/id strings, read back through the
// reader: each attribute must land in the field the report asks for.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "fakes/fake_firmware_table.h"
#include "smbios/dmi_id_table.h"
#include "smbios/vel_smbios.h"
#include "smbios_test_support.h"

namespace wexal::smbios {
namespace {

using testing::TraceRecorder;
using testing::QuestionFn;

std::wstring AnswerOf(CVelSmbios& reader, QuestionFn question) {
    return testing::AskBoth(reader, question).value_or(L"<none>");
}

// The builder gives the bare table; the raw data header with version and length has to be put in
// front of it for the reader.
std::vector<uint8_t> RawFrom(const std::map<std::string, std::string>& attributes) {
    const std::vector<uint8_t> table = BuildTableFromDmiId(attributes);
    return MakeRawSmbiosData(kDmiIdTableVersion, table.data(), table.size());
}

// Builds the table from the attributes and opens a reader on it. The reader is constructed from
// firmware and trace, so it must stay declared after them: members are initialised in declaration
// order.
struct Rebuilt {
    explicit Rebuilt(const std::map<std::string, std::string>& attributes)
        : firmware(RawFrom(attributes)), reader(firmware, trace) {
        EXPECT_TRUE(reader.Init());
    }
    fakes::FakeFirmwareTable firmware;
    TraceRecorder trace;
    CVelSmbios reader;
};

const std::map<std::string, std::string> kNotebook = {
    {"sys_vendor", "NORDWICK"},           {"product_name", "NW1420AR19"},
    {"product_family", "Fieldbook 14s"}, {"product_sku", "NORDWICK_MT_1420"},
    {"product_version", "Fieldbook 14s"}, {"bios_vendor", "NORDWICK"},
    {"bios_version", "NWET75WW (2.25 )"}, {"bios_date", "04/15/2014"},
    {"bios_release", "2.25"},           {"chassis_type", "10"},
    {"chassis_vendor", "NORDWICK"},       {"board_vendor", "NORDWICK"},
    {"board_name", "NW1420AR19"},       {"board_version", "0B98401 PRO"},
};

TEST(DmiIdTable, EachAttributeAnswersItsQuestion) {
    Rebuilt rebuilt(kNotebook);
    // The numeric attributes change form: release 2.25 splits at the dot into two answers, and
    // chassis type 10, decimal in the attribute, is reported in hex as a.
    const std::pair<QuestionFn, std::wstring> expected[] = {
        {&CVelSmbios::GetSystemManufacturer, L"NORDWICK"},
        {&CVelSmbios::GetSystemFamily, L"Fieldbook 14s"},
        {&CVelSmbios::GetSystemProductName, L"NW1420AR19"},
        {&CVelSmbios::GetSystemSkuNumber, L"NORDWICK_MT_1420"},
        {&CVelSmbios::GetBiosVendor, L"NORDWICK"},
        {&CVelSmbios::GetBiosVersion, L"NWET75WW (2.25 )"},
        {&CVelSmbios::GetBiosMajorRelease, L"2"},
        {&CVelSmbios::GetBiosMinorRelease, L"25"},
        {&CVelSmbios::GetEnclosureType, L"a"},
        {&CVelSmbios::GetBaseboardManufacturer, L"NORDWICK"},
        {&CVelSmbios::GetBaseboardProduct, L"NW1420AR19"},
    };
    for (const auto& [question, text] : expected) EXPECT_EQ(AnswerOf(rebuilt.reader, question), text);
}

std::wstring StringAt(CVelSmbios& reader, uint8_t type, uint8_t offset) {
    // The first call, without a buffer, asks for the length and fails if there is no string. The
    // second gets room for the terminator too and sets the length without it, to which the text is
    // then cut.
    uint32_t length = 0;
    if (!reader.GetSmbiosString(type, offset, nullptr, &length)) return L"<none>";
    std::wstring text(length + 1, L'\0');
    length += 1;
    if (!reader.GetSmbiosString(type, offset, text.data(), &length)) return L"<failed>";
    text.resize(length);
    return text;
}

TEST(DmiIdTable, StringsTheReportDoesNotPrintKeepTheirStandardPlaces) {
    Rebuilt rebuilt(kNotebook);
    // The offsets are those of the SMBIOS structures: type 0 at 0x08 is the release date, types 1
    // and 2 at 0x06 the version, type 3 at 0x04 the manufacturer.
    EXPECT_EQ(StringAt(rebuilt.reader, 0, 0x08), L"04/15/2014");
    EXPECT_EQ(StringAt(rebuilt.reader, 1, 0x06), L"Fieldbook 14s");
    EXPECT_EQ(StringAt(rebuilt.reader, 2, 0x06), L"0B98401 PRO");
    EXPECT_EQ(StringAt(rebuilt.reader, 3, 0x04), L"NORDWICK");
    EXPECT_EQ(StringAt(rebuilt.reader, 1, 0x07), L"<none>") << "serial numbers are root-only and stay absent";
}

TEST(DmiIdTable, StructureIsLeftOutWhenNoneOfItsAttributesExists) {
    Rebuilt rebuilt({{"sys_vendor", "QEMU"}, {"product_name", "Standard PC"}});
    EXPECT_EQ(AnswerOf(rebuilt.reader, &CVelSmbios::GetSystemManufacturer), L"QEMU");
    // Drops whatever was traced so far, so that the count below covers just the three questions on
    // missing structures.
    rebuilt.trace.lines.clear();
    EXPECT_EQ(AnswerOf(rebuilt.reader, &CVelSmbios::GetBaseboardProduct), L"<none>");
    EXPECT_EQ(AnswerOf(rebuilt.reader, &CVelSmbios::GetEnclosureType), L"<none>");
    EXPECT_EQ(AnswerOf(rebuilt.reader, &CVelSmbios::GetBiosVendor), L"<none>");
    EXPECT_EQ(rebuilt.trace.lines.size(), 3u) << "each missing type is traced";
    EXPECT_EQ(AnswerOf(rebuilt.reader, &CVelSmbios::GetSystemFamily), L"<none>");
}

TEST(DmiIdTable, NumbersThatDoNotParseReadAsUnknown) {
    struct Case {
        std::string release, chassis;
        std::wstring major, minor, enclosure;
    };
    // Both release parts must fit a byte with nothing left over, or both read 255; a bad chassis
    // type reads 2, the standard's code for unknown. Type 35 is valid and comes back as hex 23.
    const Case cases[] = {
        {"5.13", "3", L"5", L"13", L"3"},
        {"0.0", "35", L"0", L"0", L"23"},
        {"", "", L"<none>", L"<none>", L"<none>"},  // empty files: neither structure
        {"2", "1O", L"255", L"255", L"2"},          // no minor; letter O in the type
        {"2.256", "256", L"255", L"255", L"2"},
        {"2.5 ", "-1", L"255", L"255", L"2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.release + "/" + c.chassis);
        Rebuilt rebuilt({{"bios_release", c.release}, {"chassis_type", c.chassis}});
        EXPECT_EQ(AnswerOf(rebuilt.reader, &CVelSmbios::GetBiosMajorRelease), c.major);
        EXPECT_EQ(AnswerOf(rebuilt.reader, &CVelSmbios::GetBiosMinorRelease), c.minor);
        EXPECT_EQ(AnswerOf(rebuilt.reader, &CVelSmbios::GetEnclosureType), c.enclosure);
    }
}

TEST(DmiIdTable, EmbeddedNulCannotSplitAString) {
    // The length 9 is needed to get past the NUL inside the literal. Strings in a structure are
    // NUL-terminated and found by number, so a NUL kept in the value would make Evil a string of
    // its own and shift those after it.
    Rebuilt rebuilt({{"sys_vendor", std::string("Acme\0Evil", 9)}, {"product_name", "Rocket"}});
    EXPECT_EQ(AnswerOf(rebuilt.reader, &CVelSmbios::GetSystemManufacturer), L"Acme");
    EXPECT_EQ(AnswerOf(rebuilt.reader, &CVelSmbios::GetSystemProductName), L"Rocket");
}

TEST(DmiIdTable, NoAttributesGiveOnlyTheEndOfTable) {
    // Type 127, length 4, a two-byte handle, then the two NULs that close an empty string set. The
    // inner parentheses keep the macro from splitting the braces at the commas.
    EXPECT_EQ(BuildTableFromDmiId({}), (std::vector<uint8_t>{127, 4, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace wexal::smbios
