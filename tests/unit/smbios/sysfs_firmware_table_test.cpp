// The Linux firmware table on sysfs trees: the raw table when it can be
// read, the table rebuilt from /sys/class/dmi/id when it cannot.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fakes/fake_console.h"
#include "fakes/scratch_folder.h"
#include "platform/posix/firmware_table_posix.h"
#include "smbios/assembled_firmware_table.h"
#include "smbios/smbios_report.h"
#include "smbios_test_support.h"

namespace wexal::smbios {
namespace {

namespace fs = std::filesystem;
const std::string kFixtures = std::string(WEXAL_TEST_FIXTURES_DIR) + "/smbios/";

std::vector<uint8_t> ReadRaw(platform::FirmwareTable& firmware) {
    const uint32_t size = firmware.GetSystemFirmwareTable(platform::kRawSmbiosProvider, 0, nullptr, 0);
    std::vector<uint8_t> raw(size);
    if (size == 0) return raw;
    EXPECT_EQ(firmware.GetSystemFirmwareTable(platform::kRawSmbiosProvider, 0, raw.data(), size), size);
    return raw;
}

std::wstring Report(platform::FirmwareTable& firmware, int32_t* result = nullptr) {
    fakes::FakeConsole console;
    testing::TraceRecorder trace;
    const int32_t printed = PrintSmbiosReport(console, firmware, trace);
    if (result) *result = printed;
    return console.output;
}

TEST(SysfsFirmwareTable, RawTableWinsOverTheIdentityStrings) {
    auto firmware = smbios::AssembledFirmwareTable(platform::CreateSysfsFirmwareTable(kFixtures + "sysfs-root"));
    const std::vector<uint8_t> raw = ReadRaw(*firmware);
    ASSERT_GE(raw.size(), 8u);
    EXPECT_EQ(raw[1], 3) << "major version from smbios_entry_point";
    EXPECT_EQ(raw[2], 3) << "minor version from smbios_entry_point";
    EXPECT_EQ(raw.size() - 8, fs::file_size(kFixtures + "sysfs-root/sys/firmware/dmi/tables/DMI"));
    EXPECT_EQ(Report(*firmware),
              L"PC SMBIOS information: \r\n\r\n"
              L"PC Manufacturer: Raw Maker\r\n"
              L"Family: Raw Family\r\n"
              L"Product Name: Raw Model\r\n"
              L"BIOS Vendor: Raw BIOS Inc.\r\n"
              L"BIOS Version: R7.01\r\n"
              L"BIOS Major Release: 7\r\n"
              L"BIOS Minor Release: 1\r\n"
              L"Enclosure Type: 23\r\n");
}

TEST(SysfsFirmwareTable, OrdinaryUserGetsTheReportFromTheIdentityStrings) {
    auto firmware = smbios::AssembledFirmwareTable(platform::CreateSysfsFirmwareTable(kFixtures + "sysfs-user/"));
    EXPECT_EQ(Report(*firmware),
              L"PC SMBIOS information: \r\n\r\n"
              L"PC Manufacturer: Velmaro Test Systems\r\n"
              L"Family: Field Units\r\n"
              L"Product Name: Field Unit 7\r\n"
              L"SKU Number: FU7-LTE\r\n"
              L"BIOS Vendor: Velmaro Firmware\r\n"
              L"BIOS Version: 1.4.2\r\n"
              L"BIOS Major Release: 1\r\n"
              L"BIOS Minor Release: 4\r\n"
              L"Enclosure Type: a\r\n"
              L"Baseboard Manufacturer: Velmaro Test Systems\r\n"
              L"Baseboard Product Name: FU7-MB\r\n");
    const std::vector<uint8_t> raw = ReadRaw(*firmware);
    ASSERT_GE(raw.size(), 8u);
    EXPECT_EQ(raw[1], 2);
    EXPECT_EQ(raw[2], 4);
}

TEST(SysfsFirmwareTable, NoDmiAtAllFailsWithFileNotFound) {
    auto firmware = smbios::AssembledFirmwareTable(platform::CreateSysfsFirmwareTable(kFixtures + "no-such-tree"));
    EXPECT_EQ(firmware->GetSystemFirmwareTable(platform::kRawSmbiosProvider, 0, nullptr, 0), 0u);
    EXPECT_EQ(firmware->LastError(), platform::kFirmwareErrorFileNotFound);
    int32_t result = -1;
    EXPECT_EQ(Report(*firmware, &result), L"");
    EXPECT_EQ(result, 0);
}

TEST(SysfsFirmwareTable, SizeProtocolOfTheFirmwareService) {
    auto firmware = smbios::AssembledFirmwareTable(platform::CreateSysfsFirmwareTable(kFixtures + "sysfs-root"));
    const uint32_t size = firmware->GetSystemFirmwareTable(platform::kRawSmbiosProvider, 0, nullptr, 0);
    ASSERT_GT(size, 8u);
    std::vector<uint8_t> small(size - 1, 0xEE);
    EXPECT_EQ(firmware->GetSystemFirmwareTable(platform::kRawSmbiosProvider, 0, small.data(), size - 1), size);
    EXPECT_EQ(firmware->LastError(), platform::kFirmwareErrorInsufficientBuffer);
    EXPECT_EQ(small[0], 0xEE) << "a buffer too small is left alone";
    EXPECT_EQ(firmware->GetSystemFirmwareTable(0x41435049 /* 'ACPI' */, 0, nullptr, 0), 0u);
    EXPECT_EQ(firmware->LastError(), platform::kFirmwareErrorInvalidFunction);
}

// A tree in a temporary folder: the raw table's entry point and the user's
// identity strings of the fixtures, with a table the test puts in place.
class ScratchTree : public ::testing::Test {
protected:
    void SetUp() override {
        root = scratch / "sysfs";
        fs::copy(kFixtures + "sysfs-user", root, fs::copy_options::recursive);
        tables = root / "sys/firmware/dmi/tables";
        fs::create_directories(tables);
        fs::copy_file(kFixtures + "sysfs-root/sys/firmware/dmi/tables/smbios_entry_point", tables / "smbios_entry_point");
    }
    fakes::ScratchFolder scratch{"smbios-scratch"};
    fs::path root;
    fs::path tables;
};

TEST_F(ScratchTree, TableIsReadOnlyAsFarAsItsEntryPointDeclares) {
    const std::string table = kFixtures + "sysfs-root/sys/firmware/dmi/tables/DMI";
    fs::copy_file(table, tables / "DMI");
    std::ofstream(tables / "DMI", std::ios::binary | std::ios::app) << std::string(5000, '\xEE');
    auto firmware = smbios::AssembledFirmwareTable(platform::CreateSysfsFirmwareTable(root.string()));
    const std::vector<uint8_t> raw = ReadRaw(*firmware);
    ASSERT_GE(raw.size(), 8u);
    EXPECT_EQ(raw.size() - 8, fs::file_size(table));
    EXPECT_NE(Report(*firmware).find(L"PC Manufacturer: Raw Maker\r\n"), std::wstring::npos);
}

TEST_F(ScratchTree, TableThatIsNoRegularFileGivesWayToTheIdentityStrings) {
    for (const std::string kind : {"fifo", "zero"}) {
        SCOPED_TRACE(kind);
        fs::remove(tables / "DMI");
        if (kind == "fifo") {
            ASSERT_EQ(mkfifo((tables / "DMI").c_str(), 0600), 0);
        } else {
            fs::remove(tables / "smbios_entry_point");  // nothing bounds the read but the reader
            fs::create_symlink("/dev/zero", tables / "DMI");
        }
        auto firmware = smbios::AssembledFirmwareTable(platform::CreateSysfsFirmwareTable(root.string()));
        const std::wstring report = Report(*firmware);
        EXPECT_NE(report.find(L"PC Manufacturer: Velmaro Test Systems\r\n"), std::wstring::npos)
            << std::string(report.begin(), report.end());
    }
}

// A tree whose tables/ entries link to real sysfs copies (the shared data is
// linked, not copied).
class LinkedTree : public ::testing::Test {
protected:
    bool Make(const std::string& machine) {
        const std::string source = std::string(WEXAL_SHARED_DATA_DIR) + "/smbios/" + machine;
        if (!fs::exists(source + "/DMI")) return false;
        scratch = std::make_unique<fakes::ScratchFolder>("smbios-tree");
        root = *scratch / machine;
        const fs::path tables = root / "sys/firmware/dmi/tables";
        fs::create_directories(tables);
        fs::create_symlink(source + "/DMI", tables / "DMI");
        fs::create_symlink(source + "/smbios_entry_point", tables / "smbios_entry_point");
        return true;
    }
    std::unique_ptr<fakes::ScratchFolder> scratch;
    fs::path root;
};

TEST_F(LinkedTree, RealSysfsCopyOfANotebook) {
    if (!Make("lenovo-thinkpad-t440s")) GTEST_SKIP() << "shared SMBIOS data not present";
    auto firmware = smbios::AssembledFirmwareTable(platform::CreateSysfsFirmwareTable(root.string()));
    const std::vector<uint8_t> raw = ReadRaw(*firmware);
    ASSERT_GE(raw.size(), 8u);
    EXPECT_EQ(raw[1], 2);
    EXPECT_EQ(raw[2], 7);
    const std::wstring report = Report(*firmware);
    EXPECT_NE(report.find(L"Family: ThinkPad T440s\r\n"), std::wstring::npos) << std::string(report.begin(), report.end());
    EXPECT_NE(report.find(L"Enclosure Type: a\r\n"), std::wstring::npos);
    EXPECT_NE(report.find(L"BIOS Version: GJET75WW (2.25 )\r\n"), std::wstring::npos);
}

TEST(SysfsAnsiToWide, LocaleDecidesAndInvalidBytesStandAlone) {
    auto firmware = smbios::AssembledFirmwareTable(platform::CreateSysfsFirmwareTable(kFixtures + "sysfs-user"));
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    wchar_t out[8] = {};
    // The C locale knows ASCII only: a high byte becomes the code point of its value.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    EXPECT_EQ(firmware->AnsiToWide("Caf\xE9", 4, out, 8), 4);
    EXPECT_EQ(std::wstring(out, 4), L"Caf\u00E9");
    if (std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr) {
        std::fill(std::begin(out), std::end(out), L'\0');
        EXPECT_EQ(firmware->AnsiToWide("Caf\xC3\xA9\xFF", 6, out, 8), 5);
        EXPECT_EQ(std::wstring(out, 5), L"Caf\u00E9\u00FF");
    }
    std::setlocale(LC_CTYPE, previous.c_str());

    EXPECT_EQ(firmware->AnsiToWide("abc", 0, out, 8), 0);
    EXPECT_EQ(firmware->LastError(), platform::kFirmwareErrorInvalidParameter);
    EXPECT_EQ(firmware->AnsiToWide("abcdef", 6, out, 3), 0);
    EXPECT_EQ(firmware->LastError(), platform::kFirmwareErrorInsufficientBuffer);
}

}  // namespace
}  // namespace wexal::smbios
