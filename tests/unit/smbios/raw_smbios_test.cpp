// Entry points (where Linux and dump files keep the version and the table's
// place) and the raw data header the reader walks.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "smbios/raw_smbios.h"

namespace wexal::smbios {
namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> bytes;
    for (int v : values) bytes.push_back(static_cast<uint8_t>(v));
    return bytes;
}

std::vector<uint8_t> WithAnchor(const char* anchor, size_t size) {
    std::vector<uint8_t> bytes(size, 0);
    // Copies the anchor without its terminator; the rest stays zero, so a test sets just the
    // fields it needs.
    std::copy(anchor, anchor + std::char_traits<char>::length(anchor), bytes.begin());
    return bytes;
}

TEST(EntryPoint, ReadsEachForm) {
    // Fields are little-endian: B1 16 is 0x16B1. The table address is a 64-bit value at 0x10, here
    // 0x20.
    auto sm3 = WithAnchor("_SM3_", 0x18);
    sm3[0x07] = 3, sm3[0x08] = 5, sm3[0x09] = 1;
    sm3[0x0C] = 0xB1, sm3[0x0D] = 0x16;  // max size 0x16B1
    sm3[0x10] = 0x20;
    auto sm = WithAnchor("_SM_", 0x1F);
    // This form has a second anchor at 0x10, and both are required. The address bytes 00 D0 D3 BC
    // read as 0xBCD3D000.
    std::copy_n("_DMI_", 5, sm.begin() + 0x10);
    sm[0x06] = 2, sm[0x07] = 7;
    sm[0x16] = 0xDB, sm[0x17] = 0x09;  // 0x09DB
    sm[0x18] = 0x00, sm[0x19] = 0xD0, sm[0x1A] = 0xD3, sm[0x1B] = 0xBC;
    auto legacy = WithAnchor("_DMI_", 0x0F);
    // 34 12 is the length 0x1234 and 00 00 0F 00 the address 0xF0000. The version sits in one
    // byte, a digit in each half.
    legacy[0x06] = 0x34, legacy[0x07] = 0x12;
    legacy[0x08] = 0x00, legacy[0x09] = 0x00, legacy[0x0A] = 0x0F;
    legacy[0x0E] = 0x20;  // BCD 2.0

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        SmbiosVersion version;
        uint64_t address;
        uint32_t length;
    };
    // The two older forms carry no third version number, so 0 is expected there.
    const Case cases[] = {
        {"64-bit", sm3, {3, 5, 1}, 0x20, 0x16B1},
        {"32-bit", sm, {2, 7, 0}, 0xBCD3D000, 0x09DB},
        {"legacy", legacy, {2, 0, 0}, 0x0F0000, 0x1234},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntryPoint ep;
        ASSERT_TRUE(ParseEntryPoint(c.bytes.data(), c.bytes.size(), &ep));
        EXPECT_EQ(ep.version.major, c.version.major);
        EXPECT_EQ(ep.version.minor, c.version.minor);
        EXPECT_EQ(ep.version.revision, c.version.revision);
        EXPECT_EQ(ep.tableAddress, c.address);
        EXPECT_EQ(ep.tableLength, c.length);
        // One byte short of the form's size is refused, not read past.
        EXPECT_FALSE(ParseEntryPoint(c.bytes.data(), c.bytes.size() - 1, &ep));
    }
}

TEST(EntryPoint, RefusesWhatIsNoEntryPoint) {
    EntryPoint ep;
    // Long enough, but without the second anchor at 0x10.
    const auto smWithoutDmi = WithAnchor("_SM_", 0x1F);
    const auto garbage = Bytes({'_', 'S', 'M', '4', '_', 0, 0, 0});
    EXPECT_FALSE(ParseEntryPoint(smWithoutDmi.data(), smWithoutDmi.size(), &ep));
    EXPECT_FALSE(ParseEntryPoint(garbage.data(), garbage.size(), &ep));
    // Size 0 must be refused before the pointer is used.
    EXPECT_FALSE(ParseEntryPoint(nullptr, 0, &ep));
}

TEST(EntryPoint, RealSysfsEntryPoints) {
    const std::string dir = std::string(WEXAL_SHARED_DATA_DIR) + "/smbios/";
    struct Case {
        const char* machine;
        uint8_t major, minor;
        uint32_t length;
    };
    // Table lengths as the DMI files beside the entry points measure them.
    const Case cases[] = {{"lenovo-thinkpad-t440s", 2, 7, 2523}, {"dell-xps13-9365", 3, 0, 5829}};
    for (const Case& c : cases) {
        std::ifstream in(dir + c.machine + "/smbios_entry_point", std::ios::binary);
        // Skipping returns from the whole test, so one absent file ends the loop as well.
        if (!in) GTEST_SKIP() << "shared SMBIOS data not present";
        // The extra parentheses keep this from being read as a function declaration.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EntryPoint ep;
        ASSERT_TRUE(ParseEntryPoint(bytes.data(), bytes.size(), &ep)) << c.machine;
        EXPECT_EQ(ep.version.major, c.major) << c.machine;
        EXPECT_EQ(ep.version.minor, c.minor) << c.machine;
        EXPECT_EQ(ep.tableLength, c.length) << c.machine;
    }
}

TEST(RawSmbiosData, HeaderCarriesVersionAndLength) {
    // 0x55 lies behind the end-of-table structure; it shows that the header counts and carries the
    // bytes it is given, without looking for the end.
    const auto table = Bytes({127, 4, 0, 0, 0, 0, 0x55});
    const auto raw = MakeRawSmbiosData({3, 2, 1}, table.data(), table.size());
    // A zero byte, major, minor and revision, then the length 7 in four little-endian bytes, then
    // the table.
    EXPECT_EQ(raw, Bytes({0, 3, 2, 1, 7, 0, 0, 0, 127, 4, 0, 0, 0, 0, 0x55}));
    // A null table counts as empty whatever size is passed: the length is 0 and nothing follows.
    EXPECT_EQ(MakeRawSmbiosData({2, 4, 0}, nullptr, 5), Bytes({0, 2, 4, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace wexal::smbios
