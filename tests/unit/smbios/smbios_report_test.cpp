// The "-smbios" report's console lines and its failure trace lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/toolbox/toolboxdebug.h"
#include "fakes/fake_console.h"
#include "fakes/fake_firmware_table.h"
#include "smbios/smbios_report.h"
#include "smbios_test_support.h"

namespace wexal::smbios {
namespace {

using namespace wexal::smbios::testing;

const std::wstring kHeading = L"PC SMBIOS information: \r\n\r\n";
const std::wstring kSystemLines =
    L"PC Manufacturer: Contoso\r\n"
    L"Family: Book\r\n"
    L"Product Name: Book 14\r\n";
const std::wstring kSkuLine = L"SKU Number: SKU-77\r\n";
const std::wstring kBiosAndEnclosureLines =
    L"BIOS Vendor: Velmaro BIOS Co.\r\n"
    L"BIOS Version: V1.02\r\n"
    L"BIOS Major Release: 2\r\n"
    L"BIOS Minor Release: 17\r\n"
    L"Enclosure Type: 8a\r\n";
const std::wstring kBaseboardLines =
    L"Baseboard Manufacturer: Contoso Boards\r\n"
    L"Baseboard Product Name: MB-14\r\n";

struct ReportRun {
    int32_t result;
    std::wstring console;
    TraceRecorder trace;
};
ReportRun RunReport(fakes::FakeFirmwareTable& firmware) {
    ReportRun run;
    fakes::FakeConsole console;
    run.result = PrintSmbiosReport(console, firmware, run.trace);
    run.console = console.output;
    return run;
}
ReportRun RunReport(const std::vector<uint8_t>& table) {
    fakes::FakeFirmwareTable firmware(Raw(table));
    return RunReport(firmware);
}

size_t CountLines(const TraceRecorder& trace, const std::wstring& text) {
    size_t n = 0;
    for (const TraceLine& line : trace.lines) n += line.text == text;
    return n;
}

TEST(SmbiosReport, PrintsElevenLinesInOrder) {
    const ReportRun run = RunReport(FullTable());
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.console, kHeading + kSystemLines + kSkuLine + kBiosAndEnclosureLines + kBaseboardLines);
}

TEST(SmbiosReport, UnreadableTablePrintsNothing) {
    fakes::FakeFirmwareTable firmware(Raw(FullTable()));
    firmware.sizeCallResult = 0u;
    firmware.scriptedError = 5;
    const ReportRun run = RunReport(firmware);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.console, L"");
    EXPECT_EQ(run.trace.Texts(), std::vector<std::wstring>{
                                     L"CVelSmbios::Init: GetSystemFirmwareTable failed to get SMBIOS buffer length, "
                                     L"GLE: 5"});
}

TEST(SmbiosReport, WithoutABaseboardItEndsWithTheEnclosureLine) {
    const ReportRun run = RunReport(Concat({BiosStructure(), SystemStructure(), EnclosureStructure(), EndOfTable(3)}));
    EXPECT_EQ(run.console, kHeading + kSystemLines + kSkuLine + kBiosAndEnclosureLines);
    EXPECT_EQ(CountLines(run.trace, L"CVelSmbios::GetSmbiosString: Failed to retrieve manufacturer string because "
                                    L"type 2 SMBIOS info not exist"),
              2u);
    for (const TraceLine& line : run.trace.lines) EXPECT_EQ(line.text.find(L"Failed to get platform"), std::wstring::npos);
}

TEST(SmbiosReport, SkuNumberZeroLeavesOnlyThatLineOut) {
    const ReportRun run =
        RunReport(Concat({BiosStructure(), SystemStructure(/*skuString=*/0), BaseboardStructure(), EnclosureStructure(),
                    EndOfTable(4)}));
    EXPECT_EQ(run.console, kHeading + kSystemLines + kBiosAndEnclosureLines + kBaseboardLines);
}

TEST(SmbiosReport, FieldThatCannotBeConvertedTracesTheRowsFailure) {
    // The board's product names the closing NUL: sized 0, then the conversion fails.
    const auto board = Structure(2, 2, Fields(0x08, {{0x04, 1}, {0x05, 2}}), {"Contoso Boards"});
    const ReportRun run = RunReport(Concat({BiosStructure(), SystemStructure(), board, EnclosureStructure(), EndOfTable(4)}));
    EXPECT_EQ(run.console, kHeading + kSystemLines + kSkuLine + kBiosAndEnclosureLines +
                               L"Baseboard Manufacturer: Contoso Boards\r\n");
    ASSERT_FALSE(run.trace.lines.empty());
    EXPECT_EQ(run.trace.lines.back().text, L"Failed to get platform baseboard product name string");
    EXPECT_EQ(run.trace.lines.back().level, TBDML_ERROR);
    EXPECT_EQ(run.trace.lines.back().traceClass, TBCT_INFO);
}

TEST(SmbiosReport, EveryRowHasItsOwnFailureLine) {
    const std::vector<std::wstring> expected = {
        L"Failed to get platform manufacturer string",      L"Failed to get platform family string",
        L"Failed to get platform product name string",      L"Failed to get platform SKU number string",
        L"Failed to get platform BIOS vendor string",       L"Failed to get platform BIOS version string",
        L"Failed to get platform baseboard manufacturer string",
        L"Failed to get platform baseboard product name string",
    };
    fakes::FakeFirmwareTable firmware(Raw(FullTable()));
    firmware.failConversion = true;
    const ReportRun run = RunReport(firmware);
    // The three byte fields need no conversion and still print.
    EXPECT_EQ(run.console, kHeading + L"BIOS Major Release: 2\r\nBIOS Minor Release: 17\r\nEnclosure Type: 8a\r\n");
    std::vector<std::wstring> failures;
    for (const TraceLine& line : run.trace.lines) {
        if (line.text.rfind(L"Failed to get platform", 0) == 0) failures.push_back(line.text);
    }
    EXPECT_EQ(failures, expected);
}

TEST(SmbiosReport, LongStringsArePrintedWhole) {
    const std::string longName(400, 'N');
    const auto system = Structure(1, 1, Fields(0x1B, {{0x04, 1}}), {longName});
    const ReportRun run = RunReport(Concat({system, EndOfTable(2)}));
    EXPECT_EQ(run.console, kHeading + L"PC Manufacturer: " + std::wstring(400, L'N') + L"\r\n");
}

}  // namespace
}  // namespace wexal::smbios
