// The Linux .reg store: its file format, its rules for keys, and that
// concurrent writers lose nothing.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/registry_posix.h"
#include "platform/posix/registry_text.h"
#include "platform/registry_value.h"
#include "registry_under_test.h"

namespace wexal::platform {
namespace {

using maintenance::testing::RegistryKind;
using maintenance::testing::RegistryUnderTest;

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(RegistryStore, WritesTheRegFormat) {
    RegistryUnderTest store(RegistryKind::Platform);
    long result = 0;
    auto key = store.registry().CreateKey(RegistryRoot::CurrentUser, L"Software\\ToolBoxDebug\\WEXAL", true, &result);
    ASSERT_TRUE(key);
    key->SetValue(L"TraceLevel", MakeStringValue(L"TBDOL_TRACE"));
    key->SetValue(L"MaxLogSize", MakeDwordValue(1000));
    key->SetValue(L"Path", MakeStringValue(L"C:\\Logs \"x\" \u00e9"));
    RegistryValue binary;
    binary.type = RegistryType::Binary;
    binary.data = {0x01, 0xAB};
    key->SetValue(L"Blob", binary);

    EXPECT_EQ(ReadText(store.folder() / "HKEY_CURRENT_USER.reg"),
              "Windows Registry Editor Version 5.00\n\n"
              "[HKEY_CURRENT_USER\\Software]\n\n"
              "[HKEY_CURRENT_USER\\Software\\ToolBoxDebug]\n\n"
              "[HKEY_CURRENT_USER\\Software\\ToolBoxDebug\\WEXAL]\n"
              "\"Blob\"=hex:01,ab\n"
              "\"MaxLogSize\"=dword:000003e8\n"
              "\"Path\"=\"C:\\\\Logs \\\"x\\\" \xc3\xa9\"\n"
              "\"TraceLevel\"=\"TBDOL_TRACE\"\n\n");
    EXPECT_FALSE(std::filesystem::exists(store.folder() / "HKEY_LOCAL_MACHINE.reg"));
}

TEST(RegistryStore, ReadsWhatRegeditWrites) {
    RegistryUnderTest store(RegistryKind::Platform);
    WriteText(store.folder() / "HKEY_CURRENT_USER.reg",
              "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
              "; a comment\r\n"
              "[HKEY_CURRENT_USER\\Software\\ToolBoxDebug\\WEXAL]\r\n"
              "\"MaxLogSize\"=dword:000003E8\r\n"
              "@=\"default\"\r\n"
              "\"Long\"=hex(7):41,00,\\\r\n"
              "  00,00,00,00\r\n"
              "\"Dir\"=\"C:\\\\Logs\\\\\"\r\n");
    long result = 0;
    auto key = store.registry().OpenKey(RegistryRoot::CurrentUser, L"software\\toolboxdebug\\wexal", false, &result);
    ASSERT_TRUE(key) << result;
    RegistryValue value;
    uint32_t number = 0;
    std::wstring text;
    ASSERT_EQ(key->QueryValue(L"maxlogsize", &value), kRegistryOk);
    EXPECT_TRUE(ReadDwordValue(value, &number));
    EXPECT_EQ(number, 1000u);
    ASSERT_EQ(key->QueryValue(L"", &value), kRegistryOk);
    EXPECT_TRUE(ReadStringValue(value, &text));
    EXPECT_EQ(text, L"default");
    ASSERT_EQ(key->QueryValue(L"Long", &value), kRegistryOk);
    EXPECT_EQ(value.type, RegistryType::MultiString);
    EXPECT_EQ(value.data, (std::vector<uint8_t>{0x41, 0, 0, 0, 0, 0}));
    ASSERT_EQ(key->QueryValue(L"Dir", &value), kRegistryOk);
    EXPECT_TRUE(ReadStringValue(value, &text));
    EXPECT_EQ(text, L"C:\\Logs\\");
}

TEST(RegistryStore, ACreatedKeyIsKeptOnlyWhenWrittenTo) {
    RegistryUnderTest store(RegistryKind::Platform);
    long result = 0;
    auto key = store.registry().CreateKey(RegistryRoot::LocalMachine, L"SOFTWARE\\Velmaro Inc\\QDL", true, &result);
    ASSERT_TRUE(key);
    EXPECT_FALSE(store.registry().OpenKey(RegistryRoot::LocalMachine, L"SOFTWARE\\Velmaro Inc\\QDL", false, &result));
    EXPECT_EQ(result, kRegistryNotFound);
    EXPECT_FALSE(std::filesystem::exists(store.folder() / "HKEY_LOCAL_MACHINE.reg"));

    ASSERT_EQ(key->SetValue(L"USBCOMP_OVERRIDE", MakeDwordValue(8)), kRegistryOk);
    EXPECT_TRUE(store.registry().OpenKey(RegistryRoot::LocalMachine, L"SOFTWARE\\Velmaro Inc\\QDL", false, &result));
    // A read-only handle refuses writes, as on Windows.
    auto readOnly = store.registry().OpenKey(RegistryRoot::LocalMachine, L"SOFTWARE\\Velmaro Inc\\QDL", false, &result);
    EXPECT_EQ(readOnly->SetValue(L"USBCOMP", MakeDwordValue(9)), kRegistryAccessDenied);
}

TEST(RegistryStore, AFileItCannotReadIsNeverRewritten) {
    RegistryUnderTest store(RegistryKind::Platform);
    const std::string damaged = "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=dword:zz\n";
    WriteText(store.folder() / "HKEY_LOCAL_MACHINE.reg", damaged);
    long result = 0;
    auto key = store.registry().CreateKey(RegistryRoot::LocalMachine, L"A", true, &result);
    ASSERT_TRUE(key);
    EXPECT_NE(key->SetValue(L"y", MakeDwordValue(1)), kRegistryOk);
    EXPECT_EQ(ReadText(store.folder() / "HKEY_LOCAL_MACHINE.reg"), damaged);
}

TEST(RegistryStore, DeletingATreeRemovesEverythingBelowIt) {
    RegistryUnderTest store(RegistryKind::Platform);
    store.AddKey(L"A\\B\\C");
    store.AddKey(L"A\\B2");
    store.AddKey(L"A\\BB");
    long result = 0;
    auto a = store.registry().OpenKey(RegistryRoot::LocalMachine, L"A", false, &result);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->DeleteSubKeyTree(L"b"), kRegistryOk);
    EXPECT_EQ(store.SubKeys(L"A"), (std::vector<std::wstring>{L"B2", L"BB"}));
    EXPECT_FALSE(store.registry().OpenKey(RegistryRoot::LocalMachine, L"A\\B\\C", false, &result));
    EXPECT_EQ(a->DeleteSubKeyTree(L"B"), kRegistryNotFound);
}

TEST(RegistryStore, ConcurrentWritersLoseNothing) {
    RegistryUnderTest store(RegistryKind::Platform);
    constexpr int kWriters = 4;
    constexpr int kValues = 25;
    std::vector<std::thread> writers;
    for (int writer = 0; writer < kWriters; ++writer) {
        writers.emplace_back([&store, writer] {
            // Each writer its own registry object, as separate processes would have.
            auto registry = CreateFileRegistry((store.folder() / "HKEY_CURRENT_USER.reg").string(),
                                               (store.folder() / "HKEY_LOCAL_MACHINE.reg").string());
            long result = 0;
            auto key = registry->CreateKey(RegistryRoot::CurrentUser, L"Shared", true, &result);
            for (int index = 0; index < kValues; ++index) {
                key->SetValue(L"w" + std::to_wstring(writer) + L"v" + std::to_wstring(index), MakeDwordValue(index));
            }
        });
    }
    for (auto& writer : writers) writer.join();

    long result = 0;
    auto key = store.registry().OpenKey(RegistryRoot::CurrentUser, L"Shared", false, &result);
    ASSERT_TRUE(key);
    for (int writer = 0; writer < kWriters; ++writer) {
        for (int index = 0; index < kValues; ++index) {
            RegistryValue value;
            EXPECT_EQ(key->QueryValue(L"w" + std::to_wstring(writer) + L"v" + std::to_wstring(index), &value),
                      kRegistryOk);
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator(store.folder())) {
        EXPECT_EQ(entry.path().string().find(".tmp."), std::string::npos) << "left behind: " << entry.path();
    }
}

TEST(RegistryStore, FilePaths) {
    struct Case {
        RegistryRoot root;
        std::vector<std::pair<std::string, std::string>> environment;
        std::string path;
    };
    const Case cases[] = {
        {RegistryRoot::CurrentUser, {{"WEXAL_REGISTRY_DIR", "/r"}, {"HOME", "/h"}}, "/r/HKEY_CURRENT_USER.reg"},
        {RegistryRoot::LocalMachine, {{"WEXAL_REGISTRY_DIR", "/r"}}, "/r/HKEY_LOCAL_MACHINE.reg"},
        {RegistryRoot::CurrentUser, {{"XDG_CONFIG_HOME", "/x"}, {"HOME", "/h"}}, "/x/wexal/HKEY_CURRENT_USER.reg"},
        {RegistryRoot::CurrentUser, {{"HOME", "/h"}}, "/h/.config/wexal/HKEY_CURRENT_USER.reg"},
        {RegistryRoot::LocalMachine, {{"HOME", "/h"}}, "/etc/wexal/HKEY_LOCAL_MACHINE.reg"},
    };
    for (const Case& c : cases) {
        auto environment = [&c](const char* name) {
            for (const auto& [key, value] : c.environment) {
                if (key == name) return value;
            }
            return std::string();
        };
        EXPECT_EQ(RegistryFilePath(c.root, environment), c.path);
    }
}

}  // namespace
}  // namespace wexal::platform

#endif
