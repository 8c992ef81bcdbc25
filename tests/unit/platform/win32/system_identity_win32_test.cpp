// The firmware table and WMI backends against the real Win32 services.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>

#include <cstring>
#include <vector>

#include "platform/firmware_table.h"
#include "platform/host_identity.h"

namespace wexal::platform {
namespace {

TEST(Win32FirmwareTable, SizeQueryThenTheWholeTable) {
    auto firmware = CreateFirmwareTable();
    const uint32_t size = firmware->GetSystemFirmwareTable(kRawSmbiosProvider, 0, nullptr, 0);
    if (size == 0) GTEST_SKIP() << "no SMBIOS data here, error " << firmware->LastError();
    ASSERT_GE(size, 8u);

    // Too small a buffer answers with the size again and copies nothing.
    std::vector<uint8_t> small(size - 1, 0xAA);
    EXPECT_EQ(firmware->GetSystemFirmwareTable(kRawSmbiosProvider, 0, small.data(), size - 1), size);

    std::vector<uint8_t> data(size, 0);
    ASSERT_EQ(firmware->GetSystemFirmwareTable(kRawSmbiosProvider, 0, data.data(), size), size);
    uint32_t length = 0;
    std::memcpy(&length, data.data() + 4, sizeof length);
    EXPECT_LE(uint64_t{length} + 8, size) << "the structure table fits the raw data";
}

TEST(Win32FirmwareTable, AnsiToWideRefusesWhatWouldBeASizeQueryOrOverflow) {
    auto firmware = CreateFirmwareTable();
    wchar_t out[4] = {L'x', L'x', L'x', L'x'};
    struct Case {
        const char* bytes;
        int32_t count;
        int32_t capacity;
        uint32_t error;
    } cases[] = {
        {"ab", 2, 0, kFirmwareErrorInvalidParameter},
        {"ab", 0, 4, kFirmwareErrorInvalidParameter},
        {"abcdef", 6, 4, kFirmwareErrorInsufficientBuffer},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(firmware->AnsiToWide(c.bytes, c.count, out, c.capacity), 0) << c.count << "/" << c.capacity;
        EXPECT_EQ(firmware->LastError(), c.error) << c.count << "/" << c.capacity;
    }
    EXPECT_EQ(firmware->AnsiToWide("Nord", 4, out, 4), 4);
    EXPECT_EQ(std::wstring(out, 4), L"Nord");
}

// Reads the computer system's manufacturer and model the way the device
// report does.
struct Seen {
    int visits = 0;
    HostProperty manufacturer;
    HostProperty model;
    HostProperty missing;
};

Seen QueryComputerSystem() {
    Seen seen;
    auto identity = CreateHostIdentity();
    identity->VisitComputerSystem([&seen](HostObject& object) {
        ++seen.visits;
        seen.manufacturer = object.Get(L"Manufacturer");
        seen.model = object.Get(L"Model");
        seen.missing = object.Get(L"WexalNoSuchProperty");
    });
    return seen;
}

TEST(Win32HostIdentity, TheFirstComputerSystemGivesItsStrings) {
    const Seen seen = QueryComputerSystem();
    if (seen.visits == 0) GTEST_SKIP() << "WMI gives no computer system here";
    EXPECT_EQ(seen.visits, 1);
    EXPECT_EQ(seen.manufacturer.kind, HostProperty::Kind::Text);
    EXPECT_FALSE(seen.manufacturer.text.empty());
    EXPECT_EQ(seen.model.kind, HostProperty::Kind::Text);
    EXPECT_EQ(seen.missing.kind, HostProperty::Kind::Failed);
}

TEST(Win32HostIdentity, ACallersComApartmentIsLeftAsItWas) {
    const HRESULT mine = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ASSERT_TRUE(SUCCEEDED(mine));
    const Seen seen = QueryComputerSystem();
    // Still initialised for this thread: a second initialisation only counts up.
    const HRESULT again = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    EXPECT_EQ(again, S_FALSE);
    if (SUCCEEDED(again)) CoUninitialize();
    CoUninitialize();
    if (seen.visits == 0) GTEST_SKIP() << "WMI gives no computer system here";
    EXPECT_EQ(seen.manufacturer.kind, HostProperty::Kind::Text);
}

}  // namespace
}  // namespace wexal::platform
