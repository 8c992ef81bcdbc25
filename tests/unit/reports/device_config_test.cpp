/*
 * Checks the text form of the device configuration report and of the IMEI and ICCID lines. A bench
 * supplies the modem's answers and the USB ports; a test changes one of them, runs CDeviceConfig
 * and compares the output file, the console or both. The first group compares whole reports,
 * including what remains when single reads fail. Later groups cut out one line with ConfigLine and
 * vary the value behind it, and the last ones cover serial numbers and character decoding.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "device_report_bench.h"
#include "fakes/fake_code_pages.h"
#include "reports/device_tables.h"

namespace wexal::reports {
namespace {

using testing::DeviceReportBench;
using fakes::InstalledUtf8CodePage;
using testing::ModemAnswers;

// These pieces are what the bench's unchanged answers print, in report order. A case that alters
// an answer lists the pieces that remain and spells out the line that differs.
const char kHeader[] = "==== WWAN device configuration ===\r\n";
const char kModel[] = "  Model ID:\t\tQW7411\r\n";
const char kManufacturer[] = "  Manufacturer:\t\tQuillmoor Wireless, Incorporated\r\n";
const char kVoice[] = "  Voice Number:\t\t+15555550123\r\n";
const char kHardware[] = "  Hardware Revision:\t1.0\r\n";
const char kComposition[] = "  USB Composition:\t6\r\n";
const char kUsb[] = "  USB Connection Type:\tUSB 2.0\r\n";
const char kFirmware[] =
    "  Firmware Version:\tQWF30C_02.33.03.00\r\n  Boot Version:\t\tQWF30C_02.33.03.00\r\n"
    "  PRI Version:\t\t002.045_000 ATT\r\n";
const char kInfo[] =
    "  Carrier ID:\t\tAT&T\r\n  Firmware ID:\t\t1\r\n  GPS Capability:\tYes\r\n  Region:\t\t1\r\n"
    "  Technology:\t\tLTE\r\n";
const char kFooter[] = "==================================\r\n";

std::string Join(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& line : lines) all += line;
    return all;
}

// One altered set of modem answers with the complete output it must give.
struct ConfigCase {
    const char* name;
    std::function<void(ModemAnswers&)> change;
    std::string fileText;     // the output file; the console has the same unless consoleText is set
    std::string consoleText;  // empty: same as the file
    // 1 when the report reached its footer, 2 when it was broken off.
    int32_t result;
};

class TextDeviceConfig : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(TextDeviceConfig, WritesTheLinesOfEachRead) {
    const ConfigCase& c = GetParam();
    DeviceReportBench bench;
    c.change(bench.answers);
    CDeviceConfig report(bench.ports());
    EXPECT_EQ(report.GetDeviceConfig(bench.sink), c.result);
    EXPECT_EQ(bench.File(), c.fileText);
    // The two outputs differ only where a message goes to the console alone, so the other cases
    // leave consoleText empty.
    EXPECT_EQ(bench.Console(), c.consoleText.empty() ? c.fileText : c.consoleText);
}

// Most failed reads cost only their own lines, and the result stays 1. The model ID is different:
// its label is written even without a value. A failed firmware info read ends the report: no info
// lines and no footer, a message on the console but not in the file, and result 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextDeviceConfig,
    ::testing::Values(
        ConfigCase{"Healthy", [](ModemAnswers&) {},
                   Join({kHeader, kModel, kManufacturer, kVoice, kHardware, kComposition, kUsb, kFirmware, kInfo,
                         kFooter}),
                   "", 1},
        ConfigCase{"ModelIdFailsStillWritesItsLine", [](ModemAnswers& a) { a.modelRc = 3; },
                   Join({kHeader, "  Model ID:\t\t\r\n", kManufacturer, kVoice, kHardware, kComposition, kUsb,
                         kFirmware, kInfo, kFooter}),
                   "", 1},
        ConfigCase{"ManufacturerVoiceAndHardwareFailuresLeaveTheirLinesOut",
                   [](ModemAnswers& a) { a.manufacturerRc = a.voiceRc = a.hardwareRc = 1; },
                   Join({kHeader, kModel, kComposition, kUsb, kFirmware, kInfo, kFooter}), "", 1},
        ConfigCase{"CompositionFailsKeepsTheUsbLine", [](ModemAnswers& a) { a.compositionRc = 2; },
                   Join({kHeader, kModel, kManufacturer, kVoice, kHardware, kUsb, kFirmware, kInfo, kFooter}), "",
                   1},
        ConfigCase{"RevisionsFailLeavesNoFirmwareLines", [](ModemAnswers& a) { a.revisionsRc = 1; },
                   Join({kHeader, kModel, kManufacturer, kVoice, kHardware, kComposition, kUsb, kInfo, kFooter}), "",
                   1},
        ConfigCase{"FirmwareInfoFailsEndsOnTheConsoleOnly", [](ModemAnswers& a) { a.firmwareInfoRc = 7; },
                   Join({kHeader, kModel, kManufacturer, kVoice, kHardware, kComposition, kUsb, kFirmware}),
                   Join({kHeader, kModel, kManufacturer, kVoice, kHardware, kComposition, kUsb, kFirmware,
                         "  Failed to get device configuration.\r\n"}),
                   2},
        ConfigCase{"PcieHasNeitherCompositionNorUsbLine",
                   [](ModemAnswers& a) {
                       // With record kind 1, host interface 5 means PCIe. One connection line then
                       // replaces both the composition line and the USB line, even though 0x100D
                       // is a code that gives a composition number on another interface.
                       a.kind = 1;
                       a.hostInterface = 5;
                       a.configurationCode = 0x100D;
                   },
                   Join({kHeader, kModel, kManufacturer, kVoice, kHardware, "  Connection Type:\tPCIe\r\n", kFirmware,
                         kInfo, kFooter}),
                   "", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The one line that changes with the value under test.
std::string ConfigLine(DeviceReportBench& bench, const std::string& prefix, int lines = 1) {
    // Runs the whole report and cuts from the prefix to the end of the given number of lines, line
    // ends included. Since the cut starts at the prefix, other parts of the report can change
    // without touching these tests. Ask for no more lines than follow the prefix.
    CDeviceConfig report(bench.ports());
    report.GetDeviceConfig(bench.sink);
    const std::string file = bench.File();
    const size_t at = file.find(prefix);
    // A text no test expects, so a missing line shows up as a failed comparison.
    if (at == std::string::npos) return "(no line)";
    size_t end = at;
    // Each pass starts behind the line end found before it, so three passes take in three lines.
    for (int i = 0; i < lines; ++i) end = file.find("\r\n", end) + 2;
    return file.substr(at, end - at);
}

struct CompositionCase {
    uint32_t kind, interfaceCode, configurationCode, number;
    const char* line;
};

TEST(TextDeviceConfigComposition, NumberFromEitherRecordKind) {
    // Kind 1 translates the configuration code, for example 0x1000 to 9 and 0x100D to 8, and gives
    // 0 for a code it does not know, such as 0x1002. Kind 2 takes the number as it is and ignores
    // the code, and interface 5 does not turn it into PCIe. For other kinds the number is not
    // used: kind 0 with number 9 prints 0.
    const CompositionCase cases[] = {
        {1, 0, 0x1000, 0, "  USB Composition:\t9\r\n"},   {1, 0, 0x1001, 0, "  USB Composition:\t11\r\n"},
        {1, 0, 0x1004, 0, "  USB Composition:\t10\r\n"},  {1, 0, 0x1005, 0, "  USB Composition:\t12\r\n"},
        {1, 4, 0x100D, 0, "  USB Composition:\t8\r\n"},   {1, 0, 0x1002, 0, "  USB Composition:\t0\r\n"},
        {2, 5, 0x1000, 6, "  USB Composition:\t6\r\n"},   {2, 0, 0, 255, "  USB Composition:\t255\r\n"},
        {3, 5, 0x1000, 6, "  USB Composition:\t0\r\n"},   {0, 0, 0, 9, "  USB Composition:\t0\r\n"},
    };
    for (const CompositionCase& c : cases) {
        SCOPED_TRACE(c.line);
        DeviceReportBench bench;
        bench.answers.kind = c.kind;
        bench.answers.hostInterface = c.interfaceCode;
        bench.answers.configurationCode = c.configurationCode;
        bench.answers.compositionNumber = c.number;
        EXPECT_EQ(ConfigLine(bench, "  USB Composition"), c.line);
        EXPECT_TRUE(bench.recordPresetClear);
    }
}

// Leaving out the USB line is not enough: on PCIe the ports must not be queried at all, so there
// is nothing to release either.
TEST(TextDeviceConfigComposition, PcieRunsNoUsbInspection) {
    DeviceReportBench bench;
    bench.answers.kind = 1;
    bench.answers.hostInterface = 5;
    CDeviceConfig(bench.ports()).GetDeviceConfig(bench.sink);
    EXPECT_TRUE(bench.usb.requests.empty());
    EXPECT_EQ(bench.usb.releases, 0);
}

TEST(TextDeviceConfigUsb, VersionFromTheModemsLinkSpeed) {
    struct Case {
        const char* name;
        // Takes the whole bench rather than the modem answers, because the link speed belongs to
        // the USB port.
        std::function<void(DeviceReportBench&)> change;
        const char* line;
    };
    // The flags outrank the speed: with the speed left as it was, setting them to 1 raises 2.0 to
    // 3.0. With another vendor ID the port no longer counts as the modem's, and the line is still
    // written, with version 0.0.
    const Case cases[] = {
        {"High", [](DeviceReportBench&) {}, "  USB Connection Type:\tUSB 2.0\r\n"},
        {"Full", [](DeviceReportBench& b) { b.ModemPort().speed = 1; }, "  USB Connection Type:\tUSB 1.0\r\n"},
        {"SuperByFlags", [](DeviceReportBench& b) { b.ModemPort().flags = 1; }, "  USB Connection Type:\tUSB 3.0\r\n"},
        {"NoModem", [](DeviceReportBench& b) { b.ModemPort().vendorId = 0x046D; },
         "  USB Connection Type:\tUSB 0.0\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceReportBench bench;
        c.change(bench);
        EXPECT_EQ(ConfigLine(bench, "  USB Connection Type"), c.line);
    }
}

TEST(TextDeviceConfigInfo, CarrierNamesIncludingSharedAndUnknownIds) {
    // Several IDs may share a name, as 4 and 201 do, or 5 and 101. An ID without a carrier, up to
    // 0xFFFFFFFF, gets the fallback name. Names are compared byte for byte, spelling included.
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "Unkown"},    {3, "Unkown"},          {119, "Unkown"},       {255, "Unkown"},   {4, "AT&T"},
        {201, "AT&T"},    {207, "3"},             {5, "Verizon"},        {101, "Verizon"},  {2, "Telstra"},
        {212, "Telstra"}, {213, "Signapore Telecom"}, {254, "Any Carrier"}, {225, "Brasil VIVO"},
        {0xFFFFFFFF, "Unkown"},
    };
    for (const auto& [id, name] : cases) {
        DeviceReportBench bench;
        bench.answers.carrier = id;
        EXPECT_EQ(ConfigLine(bench, "  Carrier ID"), std::string("  Carrier ID:\t\t") + name + "\r\n") << id;
    }
}

TEST(TextDeviceConfigInfo, CarrierTableHoldsEveryRowOnce) {
    // Rows are searched in order, so a repeated ID would hide its later row.
    std::vector<uint32_t> ids;
    for (const CarrierNameRow& row : CarrierNames) {
        // Counted before the ID is added, so any earlier row with the same ID makes this fail.
        EXPECT_EQ(std::count(ids.begin(), ids.end(), row.id), 0) << row.id;
        ids.push_back(row.id);
        // Looking up a row's ID must lead back to that row's name.
        EXPECT_STREQ(CarrierName(row.id), row.name);
    }
    // Pins the number of rows; adding or removing a carrier means changing it here.
    EXPECT_EQ(ids.size(), 54u);
}

TEST(TextDeviceConfigInfo, TechnologyNamesWithValuesPastTheTable) {
    // 0 has an empty name, yet its line is still written. From 4 upwards the answer is "Unknown";
    // 0xFFFFFFFF checks that a huge value is caught before it could serve as an index.
    const std::pair<uint32_t, const char*> cases[] = {{0, ""},        {1, "CDMA"},    {2, "UMTS"},
                                                      {3, "LTE"},     {4, "Unknown"}, {5, "Unknown"},
                                                      {0xFFFFFFFF, "Unknown"}};
    for (const auto& [technology, name] : cases) {
        DeviceReportBench bench;
        bench.answers.technology = technology;
        EXPECT_EQ(ConfigLine(bench, "  Technology"), std::string("  Technology:\t\t") + name + "\r\n") << technology;
    }
}

TEST(TextDeviceConfigInfo, GpsCapabilityIsNoOnlyForZero) {
    struct Case {
        uint32_t gps;
        // False makes the modem succeed without writing the capability.
        bool written;
        const char* text;
    };
    // In the last case the 0 never reaches the report. The preset 0xFFFFFFFF stays in place, and
    // being non-zero it prints "Yes".
    for (const Case& c : {Case{0, true, "No"}, Case{1, true, "Yes"}, Case{2, true, "Yes"}, Case{0, false, "Yes"}}) {
        DeviceReportBench bench;
        bench.answers.gps = c.gps;
        bench.answers.gpsWritten = c.written;
        EXPECT_EQ(ConfigLine(bench, "  GPS Capability"), std::string("  GPS Capability:\t") + c.text + "\r\n");
        EXPECT_EQ(bench.gpsPreset, 0xFFFFFFFFu);
    }
}

// Firmware and boot keep what stands before the first blank, PRI what stands after it. "9907344
// 002.045_000 ATT" therefore prints as "002.045_000 ATT", its second blank kept. Without a blank
// the whole string is used. A leading blank empties the firmware version, a trailing one the PRI
// version, and the labels are still written.
TEST(TextDeviceConfigFirmware, VersionsAreTakenAroundTheFirstBlank) {
    struct Case {
        std::string firmware, boot, pri;
        std::string line;
    };
    const Case cases[] = {
        {"QWF30C_02.33 r8209 x", "BOOT_1 r1", "9907344 002.045_000 ATT",
         "  Firmware Version:\tQWF30C_02.33\r\n  Boot Version:\t\tBOOT_1\r\n  PRI Version:\t\t002.045_000 ATT\r\n"},
        {"NOBLANK", "ALSO", "WHOLE",
         "  Firmware Version:\tNOBLANK\r\n  Boot Version:\t\tALSO\r\n  PRI Version:\t\tWHOLE\r\n"},
        {" LEADING", "", "TRAILING ",
         "  Firmware Version:\t\r\n  Boot Version:\t\t\r\n  PRI Version:\t\t\r\n"},
    };
    for (const Case& c : cases) {
        DeviceReportBench bench;
        bench.answers.firmware = c.firmware;
        bench.answers.boot = c.boot;
        bench.answers.pri = c.pri;
        EXPECT_EQ(ConfigLine(bench, "  Firmware Version", 3), c.line);
    }
}

TEST(TextDeviceConfigFirmware, StringsFillingTheWholeBufferStayWithinIt) {
    // 255 bytes and no terminator from the library: the text ends at the
    // buffer, and the three versions share the line so its end survives.
    DeviceReportBench bench;
    bench.answers.firmware = std::string(255, 'F');
    bench.answers.boot = std::string(255, 'B');
    // Also 255 bytes, but with a blank in second place, so that 253 characters are left after the
    // cut and PRI competes for room like the other two.
    bench.answers.pri = "P " + std::string(253, 'P');
    const std::string line = ConfigLine(bench, "  Firmware Version", 3);
    // The three versions are limited together: 254 characters cover all three lines with their
    // labels. The checks below make sure that the last line end survives and that boot and PRI
    // each still get a share.
    EXPECT_LE(line.size(), 254u);
    EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
    EXPECT_NE(line.find("  Boot Version:\t\tBBBB"), std::string::npos);
    EXPECT_NE(line.find("  PRI Version:\t\tPPPP"), std::string::npos);
}

TEST(TextDeviceConfigFirmware, LongModelKeepsItsLineEnd) {
    DeviceReportBench bench;
    bench.answers.model = std::string(255, 'M');
    // The label takes 13 characters and the line end 2, which leaves 254 - 15 = 239 for the model.
    // The value is shortened, never the line end.
    EXPECT_EQ(ConfigLine(bench, "  Model ID"), "  Model ID:\t\t" + std::string(254 - 15, 'M') + "\r\n");
}

// One serial number read, either successful or failed, with the single text expected in both the
// file and the console.
struct SerialCase {
    const char* name;
    bool imei;  // false: ICCID
    uint32_t rc;
    std::string text;
    int32_t result;
};

class TextSerials : public ::testing::TestWithParam<SerialCase> {};

TEST_P(TextSerials, WritesValueOrFailureToBothDestinations) {
    const SerialCase& c = GetParam();
    DeviceReportBench bench;
    // Both results are set because only the read chosen by imei is made.
    bench.answers.serialRc = bench.answers.iccidRc = c.rc;
    CDeviceConfig report(bench.ports());
    EXPECT_EQ(c.imei ? report.GetImei(bench.sink) : report.GetIccid(bench.sink), c.result);
    EXPECT_EQ(bench.File(), c.text);
    EXPECT_EQ(bench.Console(), c.text);
}

// The error code prints as a signed number, so 0xFFFFFFFF appears as -1. The blank after the ICCID
// digits is part of the expected line.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextSerials,
    ::testing::Values(SerialCase{"Imei", true, 0, "  IMEI:\t\t\t359072061234567\r\n", 1},
                      SerialCase{"ImeiFails", true, 12, "  Failed to get IMEI (error code: 12).\r\n", 2},
                      SerialCase{"ImeiFailsNegative", true, 0xFFFFFFFF, "  Failed to get IMEI (error code: -1).\r\n",
                                 2},
                      SerialCase{"Iccid", false, 0, "  ICCID:\t\t89014103211118510720 \r\n", 1},
                      SerialCase{"IccidFails", false, 1, "  Failed to get ICCID (error code: 1).\r\n", 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Whichever read a modem string comes from, it prints the same way: the
// model and IMEI (formatted with "%S") and the firmware strings (cut at
// their blanks first) all read through the run's code page.
TEST(TextDeviceConfigDecoding, EveryModemStringReadsThroughTheOneCodePage) {
    DeviceReportBench bench;
    // The bytes C3 A9 are one character in UTF-8, U+00E9. Read through a single-byte code page
    // they would come out as two.
    bench.answers.model = "Mod\xC3\xA9le";
    bench.answers.manufacturer = "Soci\xC3\xA9t\xC3\xA9";
    // The blank comes after the two-byte character, so this string is both cut and decoded.
    bench.answers.firmware = "V\xC3\xA9r1 r8209";
    bench.answers.imei = "35907206123456\xC3\xA9";
    // Has to exist before the reports run, since they decode the modem's strings while writing.
    const InstalledUtf8CodePage utf8;
    CDeviceConfig report(bench.ports());
    report.GetDeviceConfig(bench.sink);
    report.GetImei(bench.sink);
    const std::wstring& console = bench.console.output;
    for (const wchar_t* line : {L"  Model ID:\t\tMod\u00E9le\r\n", L"  Manufacturer:\t\tSoci\u00E9t\u00E9\r\n",
                                L"  Firmware Version:\tV\u00E9r1\r\n", L"  IMEI:\t\t\t35907206123456\u00E9\r\n"}) {
        EXPECT_NE(console.find(line), std::wstring::npos) << std::string(line, line + std::wcslen(line));
    }
    // The report file keeps one byte per character.
    const std::string file = bench.File();
    // The same character is the two bytes C3 A9 from the modem, U+00E9 on the console and the
    // single byte E9 in the file.
    for (const char* line : {"  Model ID:\t\tMod\xE9le\r\n", "  Firmware Version:\tV\xE9r1\r\n",
                             "  IMEI:\t\t\t35907206123456\xE9\r\n"}) {
        EXPECT_NE(file.find(line), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace wexal::reports
