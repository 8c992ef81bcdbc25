#include "maintenance/usb_composition.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fakes/fake_console.h"
#include "fakes/mock_modem.h"
#include "registry_under_test.h"
#include "fakes/fake_code_pages.h"

namespace wexal::maintenance {
namespace {

using ::testing::_;
using ::testing::Invoke;
using ::testing::Return;
using testing::RegistryKind;
using testing::RegistryUnderTest;

const std::wstring kQdl = kQdlKeyPath;
const std::wstring kUsbflags = kUsbflagsKeyPath;

auto AnswerDeviceId(std::string id) {
    return [id](uint32_t size, char* buffer) {
        EXPECT_EQ(size, 255u);
        std::memcpy(buffer, id.data(), std::min<size_t>(id.size(), size));
        return 0u;
    };
}

std::optional<uint32_t> Override(RegistryUnderTest& store) {
    platform::RegistryValue value;
    uint32_t number = 0;
    if (!store.HasValue(kQdl, L"USBCOMP_OVERRIDE", &value) || !platform::ReadDwordValue(value, &number)) {
        return std::nullopt;
    }
    return number;
}

class OnEachRegistry : public ::testing::TestWithParam<RegistryKind> {
protected:
    void SetUp() override {
        store_.emplace(GetParam());
        if (!store_->available()) GTEST_SKIP() << "the real registry is used only inside the tests' wine prefix";
        ON_CALL(modem_, QCWWANGetConnectedDeviceID(_, _)).WillByDefault(Invoke(AnswerDeviceId("")));
    }
    int32_t Set(int32_t number) {
        MaintenancePorts ports{modem_, console_, store_->registry()};
        return SetUsbComposition(number, ports);
    }
    void CleanUsbflags(const std::string& deviceId) {
        EXPECT_CALL(modem_, QCWWANGetConnectedDeviceID(_, _)).WillOnce(Invoke(AnswerDeviceId(deviceId)));
        MaintenancePorts ports{modem_, console_, store_->registry()};
        DeleteRegistryKeyUsbflags(ports);
    }

    std::optional<RegistryUnderTest> store_;
    ::testing::NiceMock<fakes::MockModem> modem_;
    fakes::FakeConsole console_;
};

struct CompositionCase {
    const char* name;
    int32_t number;
    enum { None, Dword, String } installer;  // how "USBCOMP" is stored
    uint32_t installerValue;
    std::optional<uint32_t> sent;       // the composition VelSetUsbCompExt gets
    std::optional<uint32_t> override_;  // "USBCOMP_OVERRIDE" afterwards; 10 was there before
    const wchar_t* console;
};

const CompositionCase kCompositionCases[] = {
    {"Five", 5, CompositionCase::None, 0, std::nullopt, 10, L"  Invalid USB composition: 5.\r\n"},
    {"Six", 6, CompositionCase::None, 0, 6, 6, L"  USB composition set to 6. Reseting device ...\r\n"},
    {"Seven", 7, CompositionCase::None, 0, std::nullopt, 10, L"  Invalid USB composition: 7.\r\n"},
    {"Twelve", 12, CompositionCase::Dword, 9, 12, 12, L"  USB composition set to 12. Reseting device ...\r\n"},
    {"Thirteen", 13, CompositionCase::None, 0, std::nullopt, 10, L"  Invalid USB composition: 13.\r\n"},
    {"LowBitsEight", 264, CompositionCase::None, 0, 8, 8, L"  USB composition set to 8. Reseting device ...\r\n"},
    {"LowBitsOfANegative", -250, CompositionCase::None, 0, 6, 6,
     L"  USB composition set to 6. Reseting device ...\r\n"},
    {"LowBitsFortyFour", 300, CompositionCase::Dword, 9, std::nullopt, 10, L"  Invalid USB composition: 44.\r\n"},
    {"ZeroReturnsToInstaller", 0, CompositionCase::Dword, 9, 9, std::nullopt,
     L"  USB composition set to 9. Reseting device ...\r\n"},
    {"LowBitsZero", 256, CompositionCase::Dword, 9, 9, std::nullopt,
     L"  USB composition set to 9. Reseting device ...\r\n"},
    {"InstallerLowBits", 0, CompositionCase::Dword, 0x10B, 11, std::nullopt,
     L"  USB composition set to 11. Reseting device ...\r\n"},
    {"ZeroWithoutInstaller", 0, CompositionCase::None, 0, std::nullopt, std::nullopt,
     L"  Invalid USB composition: 0.\r\n"},
    {"ZeroWithStringInstaller", 0, CompositionCase::String, 9, std::nullopt, std::nullopt,
     L"  Invalid USB composition: 0.\r\n"},
    {"ZeroWithInvalidInstaller", 0, CompositionCase::Dword, 7, std::nullopt, std::nullopt,
     L"  Invalid USB composition: 7.\r\n"},
};

TEST_P(OnEachRegistry, CompositionTable) {
    for (const CompositionCase& c : kCompositionCases) {
        SCOPED_TRACE(c.name);
        store_.reset();
        store_.emplace(GetParam());
        console_.output.clear();
        ::testing::Mock::VerifyAndClearExpectations(&modem_);
        store_->SetValue(kQdl, L"USBCOMP_OVERRIDE", platform::MakeDwordValue(10));
        if (c.installer == CompositionCase::Dword) {
            store_->SetValue(kQdl, L"USBCOMP", platform::MakeDwordValue(c.installerValue));
        } else if (c.installer == CompositionCase::String) {
            store_->SetValue(kQdl, L"USBCOMP", platform::MakeStringValue(std::to_wstring(c.installerValue)));
        }
        if (c.sent) {
            EXPECT_CALL(modem_, VelSetUsbCompExt(*c.sent)).WillOnce(Return(0));
            EXPECT_CALL(modem_, ResetDevice()).WillOnce(Return(0));
        } else {
            EXPECT_CALL(modem_, VelSetUsbCompExt(_)).Times(0);
            EXPECT_CALL(modem_, ResetDevice()).Times(0);
        }

        // An explicit number that is no composition is turned down as input.
        EXPECT_EQ(Set(c.number), c.sent ? 1 : (c.number & 0xFF) != 0 ? kUsbCompositionRefused : 2);
        EXPECT_EQ(console_.output, c.console);
        EXPECT_EQ(Override(*store_), c.override_);
        ::testing::Mock::VerifyAndClearExpectations(&modem_);
    }
}

TEST_P(OnEachRegistry, ARefusedCompositionChangesNothing) {
    store_->SetValue(kQdl, L"USBCOMP_OVERRIDE", platform::MakeDwordValue(10));
    store_->AddKey(kUsbflags + L"\\WexalTestABCD01230000");
    EXPECT_CALL(modem_, QCWWANGetConnectedDeviceID(_, _)).Times(0);
    EXPECT_CALL(modem_, VelSetUsbCompExt(8)).WillOnce(Return(1087));
    EXPECT_CALL(modem_, ResetDevice()).Times(0);

    EXPECT_EQ(Set(8), 2);
    EXPECT_EQ(console_.output, L"  Failed to set USB composition (error code: 1087).\r\n");
    EXPECT_EQ(Override(*store_), 10u);
    EXPECT_EQ(store_->SubKeys(kUsbflags), std::vector<std::wstring>{L"WexalTestABCD01230000"});
}

TEST_P(OnEachRegistry, AnExplicitCompositionCleansTheUsbflagsOfTheDevice) {
    store_->AddKey(kUsbflags + L"\\WexalTestABCD01230000");
    store_->AddKey(kUsbflags + L"\\WexalTestFFFF00000000");
    EXPECT_CALL(modem_, QCWWANGetConnectedDeviceID(_, _)).WillOnce(Invoke(AnswerDeviceId("USB\\VID_ABCD&PID_0123")));
    EXPECT_CALL(modem_, VelSetUsbCompExt(9)).WillOnce(Return(0));

    EXPECT_EQ(Set(9), 1);
    EXPECT_EQ(store_->SubKeys(kUsbflags), std::vector<std::wstring>{L"WexalTestFFFF00000000"});
    EXPECT_EQ(Override(*store_), 9u);
}

struct PatternCase {
    const char* name;
    std::string deviceId;
    std::vector<std::wstring> kept;  // of the subkeys arranged below
};

TEST_P(OnEachRegistry, UsbflagsPatterns) {
    // Adjacent matches catch a walk that skips the subkey after a deletion.
    const std::vector<std::wstring> arranged = {L"WexalTest&P", L"WexalTestABCD01230000", L"WexalTestABCD01230001",
                                                L"WexalTestABCD01230002", L"WexalTestabcd01230003",
                                                L"WexalTestAB&P12"};
    const PatternCase cases[] = {
        {"EveryMatchDeleted", "USB\\VID_ABCD&PID_0123\\5&1a2b", {L"WexalTest&P", L"WexalTestabcd01230003", L"WexalTestAB&P12"}},
        {"NoUnderscore", "USB\\VIDABCD", arranged},
        {"OneUnderscore", "USB\\VID_ABCD&PID0123", arranged},
        {"NothingAfterUnderscores", "USB\\VID_&P_", arranged},
        {"ShortParts", "VID_AB&P_12", arranged},
        {"EmptyId", "", arranged},
        {"NoMatch", "USB\\VID_1111&PID_2222", arranged},
        {"IdFillsTheBuffer", std::string(255, 'A'), arranged},
    };
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(c.name);
        store_.reset();
        store_.emplace(GetParam());
        for (const auto& name : arranged) store_->AddKey(kUsbflags + L"\\" + name);
        CleanUsbflags(c.deviceId);
        auto subkeys = store_->SubKeys(kUsbflags);
        std::vector<std::wstring> testKeys;
        for (const auto& name : subkeys) {
            if (name.rfind(L"WexalTest", 0) == 0) testKeys.push_back(name);
        }
        std::vector<std::wstring> kept = c.kept;
        std::sort(kept.begin(), kept.end());
        std::sort(testKeys.begin(), testKeys.end());
        EXPECT_EQ(testKeys, kept);
    }
}

TEST_P(OnEachRegistry, MissingUsbflagsKeyIsNoFailureOfTheComposition) {
    EXPECT_CALL(modem_, QCWWANGetConnectedDeviceID(_, _)).WillOnce(Invoke(AnswerDeviceId("USB\\VID_ABCD&PID_0123")));
    EXPECT_CALL(modem_, VelSetUsbCompExt(10)).WillOnce(Return(0));
    EXPECT_CALL(modem_, ResetDevice()).WillOnce(Return(0));
    EXPECT_EQ(Set(10), 1);
    EXPECT_EQ(console_.output, L"  USB composition set to 10. Reseting device ...\r\n");
}

INSTANTIATE_TEST_SUITE_P(Registries, OnEachRegistry,
                         ::testing::Values(RegistryKind::Memory, RegistryKind::Platform),
                         [](const auto& info) {
                             return std::string(info.param == RegistryKind::Memory ? "Memory" : "Platform");
                         });

TEST(UsbflagsCleanUp, AFailedDeletionStopsTheWalk) {
    fakes::MemoryRegistry registry;
    registry.AddKey(platform::RegistryRoot::LocalMachine, kUsbflags + L"\\ABCD01230000");
    registry.AddKey(platform::RegistryRoot::LocalMachine, kUsbflags + L"\\ABCD01230001");
    registry.deniedDelete.insert(kUsbflags + L"\\ABCD01230000");
    ::testing::NiceMock<fakes::MockModem> modem;
    fakes::FakeConsole console;
    EXPECT_CALL(modem, QCWWANGetConnectedDeviceID(_, _)).WillOnce(Invoke(AnswerDeviceId("VID_ABCD&PID_0123")));
    MaintenancePorts ports{modem, console, registry};
    DeleteRegistryKeyUsbflags(ports);
    EXPECT_EQ(registry.SubKeys(platform::RegistryRoot::LocalMachine, kUsbflags),
              (std::vector<std::wstring>{L"ABCD01230000", L"ABCD01230001"}));
    EXPECT_TRUE(console.output.empty());
}

TEST(UsbflagsCleanUp, TheDeviceIdIsReadInTheAnsiCodePage) {
    // Read byte for byte, the two bytes of the first character would shift
    // the pattern to the other key.
    const std::wstring wanted = L"\u00E9BCD01230000";
    const std::wstring byteForByte = L"\u00C3\u00A9BC01230000";
    fakes::MemoryRegistry registry;
    registry.AddKey(platform::RegistryRoot::LocalMachine, kUsbflags + L"\\" + wanted);
    registry.AddKey(platform::RegistryRoot::LocalMachine, kUsbflags + L"\\" + byteForByte);
    ::testing::NiceMock<fakes::MockModem> modem;
    fakes::FakeConsole console;
    fakes::Utf8CodePage codePage;
    EXPECT_CALL(modem, QCWWANGetConnectedDeviceID(_, _))
        .WillOnce(Invoke(AnswerDeviceId("USB\\VID_\xC3\xA9" "BCD&PID_0123")));
    MaintenancePorts ports{modem, console, registry, &codePage};
    DeleteRegistryKeyUsbflags(ports);
    EXPECT_EQ(registry.SubKeys(platform::RegistryRoot::LocalMachine, kUsbflags), std::vector<std::wstring>{byteForByte});
}

TEST(UsbComposition, ARegistryThatCannotStoreTheChangeIsReportedBeforeTheReset) {
    // The modem takes the composition, the registry keeps the old override:
    // the console says so (never "set to") before the device goes away.
    struct Case {
        const char* name;
        int32_t number;
        bool keyDenied;  // the QDL key cannot be opened at all, else only written
        uint32_t sent;
    };
    for (const Case& c : {Case{"CreateDenied", 6, true, 6}, Case{"WriteDenied", 6, false, 6},
                          Case{"OverrideKept", 0, false, 9}}) {
        SCOPED_TRACE(c.name);
        fakes::MemoryRegistry registry;
        registry.SetDword(platform::RegistryRoot::LocalMachine, kQdl, L"USBCOMP", 9);
        registry.SetDword(platform::RegistryRoot::LocalMachine, kQdl, L"USBCOMP_OVERRIDE", 10);
        (c.keyDenied ? registry.deniedOpen : registry.deniedWrite).insert(kQdl);
        ::testing::NiceMock<fakes::MockModem> modem;
        fakes::FakeConsole console;
        std::wstring beforeReset;
        EXPECT_CALL(modem, VelSetUsbCompExt(c.sent)).WillOnce(Return(0));
        EXPECT_CALL(modem, ResetDevice()).WillOnce(Invoke([&] {
            beforeReset = console.output;
            return 0u;
        }));
        MaintenancePorts ports{modem, console, registry};
        EXPECT_EQ(SetUsbComposition(c.number, ports), 2);
        const std::wstring stored = L"  The device took USB composition " + std::to_wstring(c.sent) +
                                    L", but the registry could not store it (error code: 5).\r\n";
        EXPECT_EQ(beforeReset, stored);
        EXPECT_EQ(console.output, stored + L"  Reseting device ...\r\n");
    }
}

TEST(ParseCompositionNumber, AcceptsWhatTheDecimalConversionReads) {
    struct Case {
        const wchar_t* text;
        bool parsed;
        int32_t number;
    };
    for (const Case& c : {Case{L"9", true, 9}, Case{L"  +12", true, 12}, Case{L"-250", true, -250},
                          Case{L"264abc", true, 264}, Case{L"2147483647", true, 2147483647},
                          Case{L"-2147483648", true, -2147483647 - 1}, Case{L"", false, 0}, Case{L"abc", false, 0},
                          Case{L"-", false, 0}, Case{L"2147483648", false, 0}, Case{L"99999999999", false, 0}}) {
        SCOPED_TRACE(c.text);
        int32_t number = 12345;
        EXPECT_EQ(ParseCompositionNumber(c.text, &number), c.parsed);
        if (c.parsed) {
            EXPECT_EQ(number, c.number);
        }
    }
    EXPECT_NE(UsbCompositionValueError(L"abc").find(L"\"abc\""), std::wstring::npos);
}

}  // namespace
}  // namespace wexal::maintenance
