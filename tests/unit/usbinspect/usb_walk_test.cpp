/*
 * Runs GetModemUsbInfo against a scripted USB host and checks how it walks from the controllers
 * through root and external hubs to a modem. A test first describes controllers, hubs, ports and
 * identities in a FakeUsbHost, often through Tree, then makes one call that returns the record by
 * value. The host also logs opened hubs, requests, identity look-ups, power reads and list
 * releases, and many tests check that log to prove what was skipped, which the record alone can't
 * show. The parameterised suites cover the speed rules and the vendor and product match.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "fakes/fake_usb_host.h"
#include "usbinspect/modem_usb_info.h"

namespace wexal::usbinspect {
namespace {

using fakes::FakeUsbHost;
using fakes::FakeUsbPort;
using namespace platform::usbreq;

constexpr uint16_t kModemVendor = 0x1199;
constexpr uint16_t kLogitech = 0x046D;

// Builds a connected device port. Flags of 0 mean an answer with no bit set, which is not the same
// as nullopt, used by the cases without flags; tests that need other flags or a failing request
// change the port afterwards.
FakeUsbPort Device(uint16_t vendor, uint16_t product, const std::wstring& key, uint8_t speed = kUsbHighSpeed) {
    FakeUsbPort port;
    port.vendorId = vendor;
    port.productId = product;
    port.driverKey = key;
    port.speed = speed;
    port.flags = 0;
    return port;
}

// Builds a port that leads to another hub. The name has to match an entry in host.hubs, added with
// AddHub, for the walk to find anything below it.
FakeUsbPort Hub(const std::wstring& name) {
    FakeUsbPort port;
    port.vendorId = 0x8087;
    port.productId = 0x0024;
    port.externalHub = name;
    port.flags = 0;
    return port;
}

// One controller whose root hub has the given ports.
struct Tree {
    FakeUsbHost host;
    Tree(uint8_t portCount, std::map<uint32_t, FakeUsbPort> ports) {
        // The name ROOT0 ties the controller to its hub entry. Hubs are stored under the bare
        // name, while the log of opened hubs shows it with the device prefix in front.
        host.controllers.push_back({L"{36fc9e60-c465-11cf-8056-444553540000}\\0001", L"ROOT0"});
        host.hubs[L"ROOT0"] = {portCount, std::move(ports)};
    }
    void AddHub(const std::wstring& name, uint8_t portCount, std::map<uint32_t, FakeUsbPort> ports) {
        host.hubs[name] = {portCount, std::move(ports)};
    }
    void Identify(const std::wstring& key, const std::wstring& description) {
        // The instance ID ends in the driver key, so a test can tell whose identity was read. Two
        // hardware IDs are given, the more specific first, because the record is expected to take
        // the first one.
        host.identities[key] = {L"USB\\VID_1199&PID_9091\\" + key, description,
                                {L"USB\\VID_1199&PID_9091&REV_0006", L"USB\\VID_1199&PID_9091"}};
    }
};

TEST(UsbWalk, NothingMatchingLeavesTheRecordZero) {
    Tree tree(2, {{1, Device(kLogitech, 0xC52B, L"{key}\\0001")}});
    EXPECT_EQ(GetModemUsbInfo(tree.host), ModemUsbInfo{});
    EXPECT_EQ(tree.host.identityLookUps.size(), 1u);  // the device was offered, just not taken
}

struct SpeedCase {
    const char* name;
    uint8_t extendedSpeed;
    std::optional<uint32_t> flags;
    uint32_t usbSpeed;
    uint8_t isSuperSpeed;
};

// UsbSpeed runs from 0 for low to 3 for super, and IsSuperSpeed is a separate result. A high-speed
// device that is only capable of more stays at 2 but still gets IsSuperSpeed 1; the operating bit
// raises it to 3.
class SuperSpeedCorrection : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(SuperSpeedCorrection, SpeedAndFlagsGiveTheRecord) {
    const SpeedCase& c = GetParam();
    FakeUsbPort modem = Device(kModemVendor, 0x9091, L"{key}\\0007", c.extendedSpeed);
    modem.flags = c.flags;
    Tree tree(1, {{1, modem}});
    const ModemUsbInfo info = GetModemUsbInfo(tree.host);
    EXPECT_EQ(info.UsbSpeed, c.usbSpeed);
    EXPECT_EQ(info.IsSuperSpeed, c.isSuperSpeed);
}

// The correction applies to high speed alone: full speed with the operating bit stays 1 with
// IsSuperSpeed 0. A device already reported as super speed needs no flags to get 3 and 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, SuperSpeedCorrection,
    ::testing::Values(SpeedCase{"HighOperatingAtSuper", kUsbHighSpeed, kFlagOperatingAtSuperSpeed, 3, 1},
                      SpeedCase{"HighOnlyCapable", kUsbHighSpeed, kFlagSuperSpeedCapable, 2, 1},
                      SpeedCase{"HighBothBits", kUsbHighSpeed, 3u, 3, 1},
                      SpeedCase{"HighWithoutFlags", kUsbHighSpeed, std::nullopt, 2, 0},
                      SpeedCase{"HighSuperPlusBitIsNotConsulted", kUsbHighSpeed, kFlagOperatingAtSuperSpeedPlus, 2, 0},
                      SpeedCase{"FullIsNeverCorrected", kUsbFullSpeed, kFlagOperatingAtSuperSpeed, 1, 0},
                      SpeedCase{"SuperWithoutFlags", kUsbSuperSpeed, std::nullopt, 3, 1},
                      SpeedCase{"Low", kUsbLowSpeed, 0u, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct FallbackCase {
    const char* name;
    bool lowSpeed;
    std::optional<uint32_t> flags;
    uint32_t usbSpeed;
    uint8_t isSuperSpeed;
};

class ConnectionFallback : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(ConnectionFallback, PlainAnswerGivesLowOrFullSpeedOnly) {
    const FallbackCase& c = GetParam();
    FakeUsbPort modem = Device(kModemVendor, 0x9091, L"{key}\\0007", kUsbHighSpeed);
    // With the extended request failing, the walk falls back to the plain one, which can tell only
    // low speed from the rest. The high speed set above is therefore lost, and the record shows 1
    // or 0.
    modem.extendedFails = true;
    modem.lowSpeed = c.lowSpeed;
    modem.flags = c.flags;
    Tree tree(1, {{1, modem}});
    const ModemUsbInfo info = GetModemUsbInfo(tree.host);
    EXPECT_EQ(info.UsbSpeed, c.usbSpeed);
    EXPECT_EQ(info.IsSuperSpeed, c.isSuperSpeed);
    EXPECT_EQ(tree.host.CountRequests(L"ROOT0", kGetNodeConnectionInformation), 1u);
}

// The operating bit changes nothing here because the fallback never yields high speed, the only
// speed that is corrected. The capable bit sets IsSuperSpeed whatever the speed, hence 1 with 1 in
// the last case.
INSTANTIATE_TEST_SUITE_P(Cases, ConnectionFallback,
                         ::testing::Values(FallbackCase{"Full", false, 0u, 1, 0},
                                           FallbackCase{"Low", true, 0u, 0, 0},
                                           FallbackCase{"OperatingBitMakesNoSuperSpeed", false,
                                                        kFlagOperatingAtSuperSpeed, 1, 0},
                                           FallbackCase{"CapableBitStillCounts", false, kFlagSuperSpeedCapable, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UsbWalk, PortWhoseBothConnectionRequestsFailIsSkippedAndTheWalkGoesOn) {
    FakeUsbPort broken = Device(kModemVendor, 0x9091, L"{key}\\0001");
    broken.extendedFails = true;
    broken.plainFails = true;
    Tree tree(2, {{1, broken}, {2, Device(kModemVendor, 0x9071, L"{key}\\0002", kUsbFullSpeed)}});
    tree.Identify(L"{key}\\0002", L"Quillmoor Wireless QW7455");
    const ModemUsbInfo info = GetModemUsbInfo(tree.host);
    // The broken port was built with high speed, which would have given 2, so 1 can come only from
    // port 2.
    EXPECT_EQ(info.UsbSpeed, 1u);
    EXPECT_EQ(info.DeviceDescription, L"Quillmoor Wireless QW7455");
    EXPECT_EQ(tree.host.CountRequests(L"ROOT0", kGetNodeConnectionDriverKeyName), 2u);  // two steps, port 2 only
}

struct MatchCase {
    const char* name;
    uint16_t vendor;
    uint16_t product;
    bool matches;
};

class MatchStep : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchStep, VendorAloneOrTableRowMatches) {
    const MatchCase& c = GetParam();
    // Full speed is used because it gives UsbSpeed 1. A low-speed match would give 0, the same as
    // the untouched record.
    Tree tree(1, {{1, Device(c.vendor, c.product, L"{key}\\0001", kUsbFullSpeed)}});
    EXPECT_EQ(GetModemUsbInfo(tree.host).UsbSpeed, c.matches ? 1u : 0u);
}

// Outside the modem vendor, the pair has to match as a whole: product 0x0125 counts under 0x2C7C
// but not under 0x413C.
INSTANTIATE_TEST_SUITE_P(Cases, MatchStep,
                         ::testing::Values(MatchCase{"ModemVendorAnyProduct", kModemVendor, 0xFFFF, true},
                                           MatchCase{"TableRow", 0x2C7C, 0x0125, true},
                                           MatchCase{"TableLastRow", 0x05C6, 0x9215, true},
                                           MatchCase{"TableVendorOtherProduct", 0x2C7C, 0x0126, false},
                                           MatchCase{"ProductOfAnotherRowsVendor", 0x413C, 0x0125, false},
                                           MatchCase{"Unlisted", kLogitech, 0xC52B, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UsbWalk, ModemBehindTwoExternalHubsIsFoundWithIdentityAndPower) {
    // The modem sits at root port 2, then port 3 of HUB1, then port 2 of HUB2, so the walk has to
    // go down two levels and past ports that have no entry.
    Tree tree(4, {{2, Hub(L"HUB1")}});
    tree.AddHub(L"HUB1", 4, {{3, Hub(L"HUB2")}});
    tree.AddHub(L"HUB2", 2, {{2, Device(kModemVendor, 0x9091, L"{key}\\0042")}});
    tree.Identify(L"{key}\\0042", L"Quillmoor Wireless QW7411");
    tree.host.AddDeviceInterface(L"{KEY}\\0042", kPowerDeviceD3);  // letter case differs on purpose

    const ModemUsbInfo info = GetModemUsbInfo(tree.host);
    EXPECT_EQ(info.HardwareId, L"USB\\VID_1199&PID_9091&REV_0006");
    EXPECT_EQ(info.InstanceId, L"USB\\VID_1199&PID_9091\\{key}\\0042");
    EXPECT_EQ(info.DeviceDescription, L"Quillmoor Wireless QW7411");
    EXPECT_EQ(info.UsbSpeed, 2u);
    EXPECT_EQ(info.PowerState, kPowerDeviceD3);
    // Each hub is opened once, from the root inwards.
    EXPECT_EQ(tree.host.opened, (std::vector<std::wstring>{L"\\\\.\\ROOT0", L"\\\\.\\HUB1", L"\\\\.\\HUB2"}));
    EXPECT_EQ(tree.host.identityLookUps, std::vector<std::wstring>{L"{key}\\0042"});  // hubs are never offered
}

TEST(UsbWalk, LaterModemInWalkOrderWinsAndNonModemAfterItChangesNothing) {
    // Root port 1 holds a hub whose modem is walked before root port 2's.
    Tree first(3, {{1, Hub(L"HUB1")}, {2, Device(kModemVendor, 0x9091, L"{key}\\0002", kUsbFullSpeed)},
                   {3, Device(kLogitech, 0xC52B, L"{key}\\0003")}});
    // This modem runs at high speed and would give 2. The expected 1 belongs to root port 2, which
    // is walked later, and the unlisted device on port 3 leaves that result alone.
    first.AddHub(L"HUB1", 1, {{1, Device(0x2C7C, 0x0125, L"{key}\\0011", kUsbHighSpeed)}});
    EXPECT_EQ(GetModemUsbInfo(first.host).UsbSpeed, 1u);

    // Depth first: the hub on port 2 is walked before port 3.
    Tree second(3, {{1, Device(kModemVendor, 0x9091, L"{key}\\0001", kUsbFullSpeed)}, {2, Hub(L"HUB1")}});
    second.AddHub(L"HUB1", 1, {{1, Device(0x2C7C, 0x0125, L"{key}\\0011", kUsbSuperSpeed)}});
    // Only the first modem has an identity, so a description left over from it would show up in
    // the record of the second.
    second.Identify(L"{key}\\0001", L"first modem");
    const ModemUsbInfo info = GetModemUsbInfo(second.host);
    EXPECT_EQ(info.UsbSpeed, 3u);
    EXPECT_EQ(info.DeviceDescription, L"");  // the record is cleared by each match
}

TEST(UsbWalk, HubWithNoPortsIsOpenedAndAskedNothingElse) {
    Tree tree(1, {{1, Hub(L"EMPTY")}});
    tree.AddHub(L"EMPTY", 0, {});
    GetModemUsbInfo(tree.host);
    EXPECT_EQ(tree.host.opened.back(), L"\\\\.\\EMPTY");
    size_t requestsToEmpty = 0;
    // Requests of every kind to this hub are counted. Together with the next check, this shows
    // that the single request was the one for node information, which is how the walk learns that
    // there are no ports.
    for (const auto& request : tree.host.requests) requestsToEmpty += request.node == L"EMPTY" ? 1 : 0;
    EXPECT_EQ(requestsToEmpty, 1u);
    EXPECT_EQ(tree.host.CountRequests(L"EMPTY", kGetNodeInformation), 1u);
}

TEST(UsbWalk, MissingIdentityStillReportsSpeed) {
    Tree tree(2, {{1, Device(kModemVendor, 0x9091, L"{key}\\0001", kUsbSuperSpeed)}});
    // Power is looked up by driver key and doesn't depend on the identity, so it is still filled
    // in when no identity is found.
    tree.host.AddDeviceInterface(L"{key}\\0001", kPowerDeviceD0);
    const ModemUsbInfo info = GetModemUsbInfo(tree.host);
    EXPECT_EQ(info.UsbSpeed, 3u);
    EXPECT_EQ(info.IsSuperSpeed, 1);
    EXPECT_EQ(info.HardwareId, L"");
    EXPECT_EQ(info.InstanceId, L"");
    EXPECT_EQ(info.PowerState, kPowerDeviceD0);
}

TEST(UsbWalk, WithoutDriverKeyNeitherIdentityNorPowerIsRead) {
    FakeUsbPort modem = Device(kModemVendor, 0x9091, L"", kUsbHighSpeed);
    Tree tree(1, {{1, modem}});
    // An interface is registered under the modem's own key, so there would be a power state to
    // find. The zero PowerState and the read count show that the walk never looked.
    tree.host.AddDeviceInterface(L"", kPowerDeviceD0);
    const ModemUsbInfo info = GetModemUsbInfo(tree.host);
    EXPECT_EQ(info.UsbSpeed, 2u);
    EXPECT_EQ(info.PowerState, 0u);
    EXPECT_TRUE(tree.host.identityLookUps.empty());
    EXPECT_EQ(tree.host.powerReads, 0);
}

TEST(UsbWalk, IdentityTextsLongerThanTheirFieldAreCut) {
    Tree tree(1, {{1, Device(kModemVendor, 0x9091, L"{key}\\0001")}});
    // The lengths are well over the limit, exactly at it and one over it: 300 and 255 characters
    // are cut to 254, while 254 stay whole.
    tree.host.identities[L"{key}\\0001"] = {std::wstring(300, L'i'), std::wstring(254, L'd'), {std::wstring(255, L'h')}};
    const ModemUsbInfo info = GetModemUsbInfo(tree.host);
    EXPECT_EQ(info.InstanceId, std::wstring(254, L'i'));
    EXPECT_EQ(info.DeviceDescription, std::wstring(254, L'd'));
    EXPECT_EQ(info.HardwareId, std::wstring(254, L'h'));
}

TEST(UsbWalk, PortsThatAreNotConnectedAreNotOffered) {
    // Both ports carry a modem's IDs, so either would fill the record if its status were ignored.
    FakeUsbPort failed = Device(kModemVendor, 0x9091, L"{key}\\0001");
    failed.status = 2;  // failed enumeration
    FakeUsbPort empty = Device(kModemVendor, 0x9091, L"{key}\\0002");
    empty.status = kNoDeviceConnected;
    Tree tree(3, {{1, failed}, {2, empty}});
    EXPECT_EQ(GetModemUsbInfo(tree.host), ModemUsbInfo{});
    EXPECT_EQ(tree.host.CountRequests(L"ROOT0", kGetNodeConnectionDriverKeyName), 0u);
    // All three ports, including the one with no entry, are asked for their connection. The driver
    // key is requested only after the status has been accepted, hence the count of 0 above.
    EXPECT_EQ(tree.host.CountRequests(L"ROOT0", kGetNodeConnectionInformationEx), 3u);
}

TEST(UsbWalk, FailedListBuildVisitsNoControllerAndStillReleasesBothLists) {
    for (const bool deviceListFails : {true, false}) {
        Tree tree(1, {{1, Device(kModemVendor, 0x9091, L"{key}\\0001")}});
        tree.host.deviceListFails = deviceListFails;
        // Exactly one of the two lists fails in each pass. Both are released either way, and no
        // request is sent, so the walk needs both lists before it starts.
        tree.host.hubListFails = !deviceListFails;
        EXPECT_EQ(GetModemUsbInfo(tree.host), ModemUsbInfo{});
        EXPECT_TRUE(tree.host.requests.empty());
        EXPECT_EQ(tree.host.releases, 2);
    }
}

TEST(UsbWalk, BrokenPartsOfTheTreeArePassedOver) {
    FakeUsbHost host;
    host.controllers.push_back({L"", L"NOKEY"});                     // no driver key: skipped whole
    host.controllers.push_back({L"{hcd}\\0001", std::wstring(128, L'R')});  // root hub name too long
    host.controllers.push_back({L"{hcd}\\0002", L"CLOSED"});         // hub that does not open
    host.controllers.push_back({L"{hcd}\\0003", L"NOINFO"});         // hub without node information
    host.controllers.push_back({L"{hcd}\\0004", L"GOOD"});
    host.hubs[L"NOKEY"] = {1, {{1, Device(kModemVendor, 1, L"{key}\\a", kUsbLowSpeed)}}};
    host.hubs[std::wstring(128, L'R')] = {1, {{1, Device(kModemVendor, 1, L"{key}\\b", kUsbLowSpeed)}}};
    host.hubs[L"CLOSED"] = {1, {{1, Device(kModemVendor, 1, L"{key}\\c", kUsbLowSpeed)}}};
    host.hubs[L"CLOSED"].opens = false;
    host.hubs[L"NOINFO"] = {1, {{1, Device(kModemVendor, 1, L"{key}\\d", kUsbLowSpeed)}}};
    host.hubs[L"NOINFO"].nodeInformationFails = true;
    host.hubs[L"GOOD"] = {1, {{1, Device(kModemVendor, 1, L"{key}\\e", kUsbHighSpeed)}}};

    // Since a later match replaces an earlier one, the speed of 2 shows only that GOOD was
    // reached. The checks of opened hubs and identity look-ups below prove that the broken
    // branches yielded no device.
    EXPECT_EQ(GetModemUsbInfo(host).UsbSpeed, 2u);
    EXPECT_EQ(host.CountRequests(L"HCD0", kGetRootHubName), 0u);
    EXPECT_EQ(host.opened, (std::vector<std::wstring>{L"\\\\.\\CLOSED", L"\\\\.\\NOINFO", L"\\\\.\\GOOD"}));
    EXPECT_EQ(host.identityLookUps, std::vector<std::wstring>{L"{key}\\e"});
}

// An open of HUB1 raises, as a broken platform call might.
struct RaisingHost : FakeUsbHost {
    std::unique_ptr<platform::UsbNodeHandle> OpenHub(const std::wstring& path) override {
        if (path == L"\\\\.\\HUB1") throw std::runtime_error("device gone");
        // Other paths go to the base class, so the fake still serves and logs those hubs.
        return FakeUsbHost::OpenHub(path);
    }
};

TEST(UsbWalk, ExceptionInsideTheWalkKeepsWhatWasMatched) {
    RaisingHost host;
    host.controllers.push_back({L"{hcd}\\0001", L"ROOT0"});
    host.controllers.push_back({L"{hcd}\\0002", L"ROOT1"});
    // Port 1 is matched before port 2 leads to the hub that throws, so there is a result to keep
    // when the walk breaks off.
    host.hubs[L"ROOT0"] = {2, {{1, Device(kModemVendor, 0x9091, L"{key}\\1", kUsbFullSpeed)}, {2, Hub(L"HUB1")}}};
    host.hubs[L"HUB1"] = {1, {}};
    host.hubs[L"ROOT1"] = {1, {{1, Device(kModemVendor, 0x9091, L"{key}\\2", kUsbHighSpeed)}}};
    const ModemUsbInfo info = GetModemUsbInfo(host);
    EXPECT_EQ(info.UsbSpeed, 1u);  // the walk ended at HUB1: ROOT1 was never reached
    // Both lists are released even though the walk ended in an exception.
    EXPECT_EQ(host.releases, 2);
}

TEST(UsbWalk, NameLongerThanItsAnswerHeaderIsReadInTwoSteps) {
    Tree tree(1, {{1, Device(kModemVendor, 0x9091, L"{36fc9e60-c465-11cf-8056-444553540000}\\0017")}});
    tree.Identify(L"{36fc9e60-c465-11cf-8056-444553540000}\\0017", L"modem");
    EXPECT_EQ(GetModemUsbInfo(tree.host).DeviceDescription, L"modem");
    // A name is asked for twice: the first answer tells how long it is, the second brings the
    // whole text. This holds for the controller's driver key and for the root hub name alike.
    EXPECT_EQ(tree.host.CountRequests(L"HCD0", kGetHcdDriverKeyName), 2u);
    EXPECT_EQ(tree.host.CountRequests(L"HCD0", kGetRootHubName), 2u);
}

}  // namespace
}  // namespace wexal::usbinspect
