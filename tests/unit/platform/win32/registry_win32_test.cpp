// The registry port against the real registry: values come back byte for
// byte as they were stored, and the access a key was opened with holds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/registry_value.h"

namespace wexal::platform {
namespace {

const wchar_t kTestKey[] = L"Software\\WexalWin32PortTest";

class Win32RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only a wine prefix made for the tests may be changed.
        const char* prefix = std::getenv("WEXAL_TEST_WINEPREFIX");
        if (!prefix || !*prefix) GTEST_SKIP() << "no private wine prefix";
        registry_ = CreateRegistry();
        RemoveTestKey();
    }
    void TearDown() override {
        if (registry_) RemoveTestKey();
    }
    void RemoveTestKey() {
        long result = 0;
        if (auto software = registry_->OpenKey(RegistryRoot::CurrentUser, L"Software", true, &result)) {
            software->DeleteSubKeyTree(L"WexalWin32PortTest");
        }
    }
    std::unique_ptr<RegistryKey> Create(const std::wstring& path, bool writable = true) {
        long result = -1;
        auto key = registry_->CreateKey(RegistryRoot::CurrentUser, path, writable, &result);
        EXPECT_EQ(result, kRegistryOk);
        return key;
    }

    std::unique_ptr<Registry> registry_;
};

TEST_F(Win32RegistryTest, ValuesComeBackAsStored) {
    auto key = Create(kTestKey);
    ASSERT_TRUE(key);
    std::vector<uint8_t> large(5000);
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<uint8_t>(i * 7);
    RegistryValue binary;
    binary.type = RegistryType::Binary;
    binary.data = large;
    RegistryValue empty;
    empty.type = RegistryType::Binary;

    struct Case {
        const wchar_t* name;
        RegistryValue value;
    } cases[] = {
        {L"TraceLevel", MakeStringValue(L"TBDOL_TRACE")},
        {L"Path", MakeStringValue(L"%TEMP%\\x", RegistryType::ExpandString)},
        {L"MaxLogSize", MakeDwordValue(0x000003E8)},
        {L"Large", binary},
        {L"Empty", empty},
    };
    for (const Case& c : cases) ASSERT_EQ(key->SetValue(c.name, c.value), kRegistryOk) << c.name;

    auto reader = Create(kTestKey, false);
    ASSERT_TRUE(reader);
    for (const Case& c : cases) {
        RegistryValue read;
        ASSERT_EQ(reader->QueryValue(c.name, &read), kRegistryOk) << c.name;
        EXPECT_EQ(read.type, c.value.type) << c.name;
        EXPECT_EQ(read.data, c.value.data) << c.name;
    }
    // A REG_SZ counts its terminator in bytes, not characters.
    RegistryValue level;
    ASSERT_EQ(reader->QueryValue(L"TraceLevel", &level), kRegistryOk);
    EXPECT_EQ(level.data.size(), (11u + 1u) * 2u);
    std::wstring text;
    ASSERT_TRUE(ReadStringValue(level, &text));
    EXPECT_EQ(text, L"TBDOL_TRACE");
    uint32_t number = 0;
    RegistryValue size;
    ASSERT_EQ(reader->QueryValue(L"MaxLogSize", &size), kRegistryOk);
    ASSERT_TRUE(ReadDwordValue(size, &number));
    EXPECT_EQ(number, 1000u);
}

TEST_F(Win32RegistryTest, MissingKeysAndValuesReportNotFound) {
    long result = 0;
    EXPECT_FALSE(registry_->OpenKey(RegistryRoot::CurrentUser, std::wstring(kTestKey) + L"\\Nothing", false, &result));
    EXPECT_EQ(result, kRegistryNotFound);
    auto key = Create(kTestKey);
    ASSERT_TRUE(key);
    RegistryValue value;
    EXPECT_EQ(key->QueryValue(L"NoSuchValue", &value), kRegistryNotFound);
    EXPECT_EQ(key->DeleteValue(L"NoSuchValue"), kRegistryNotFound);
}

TEST_F(Win32RegistryTest, ReadOnlyKeyRefusesWrites) {
    ASSERT_TRUE(Create(kTestKey));
    long result = 0;
    auto reader = registry_->OpenKey(RegistryRoot::CurrentUser, kTestKey, false, &result);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->SetValue(L"USBCOMP_OVERRIDE", MakeDwordValue(9)), kRegistryAccessDenied);
    auto writer = registry_->OpenKey(RegistryRoot::CurrentUser, kTestKey, true, &result);
    ASSERT_TRUE(writer);
    EXPECT_EQ(writer->SetValue(L"USBCOMP_OVERRIDE", MakeDwordValue(9)), kRegistryOk);
    EXPECT_EQ(writer->DeleteValue(L"USBCOMP_OVERRIDE"), kRegistryOk);
}

TEST_F(Win32RegistryTest, SubKeysEnumerateAndTreesDeleteWhole) {
    const std::wstring base = kTestKey;
    ASSERT_TRUE(Create(base + L"\\usbflags\\1199901F0006\\deep\\deeper"));
    ASSERT_TRUE(Create(base + L"\\usbflags\\1199901F0006\\other"));
    ASSERT_TRUE(Create(base + L"\\usbflags\\0BDA0129"));

    auto usbflags = Create(base + L"\\usbflags", false);
    ASSERT_TRUE(usbflags);
    std::vector<std::wstring> names;
    std::wstring name;
    uint32_t index = 0;
    long result = kRegistryOk;
    for (; (result = usbflags->EnumSubKey(index, &name)) == kRegistryOk; ++index) names.push_back(name);
    EXPECT_EQ(result, kRegistryNoMoreItems);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"0BDA0129", L"1199901F0006"}));

    // A read-only parent is enough: deletion needs access on the key itself.
    EXPECT_EQ(usbflags->DeleteSubKeyTree(L"1199901F0006"), kRegistryOk);
    EXPECT_EQ(usbflags->EnumSubKey(0, &name), kRegistryOk);
    EXPECT_EQ(name, L"0BDA0129");
    EXPECT_EQ(usbflags->EnumSubKey(1, &name), kRegistryNoMoreItems);
    EXPECT_EQ(usbflags->DeleteSubKeyTree(L"1199901F0006"), kRegistryNotFound);
}

}  // namespace
}  // namespace wexal::platform
