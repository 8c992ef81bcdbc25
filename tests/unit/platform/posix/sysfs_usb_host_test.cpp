#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "fakes/scratch_folder.h"
#include "platform/posix/dmi_host_identity.h"
#include "platform/posix/sysfs_usb_host.h"
#include "platform/usb_requests.h"
#include "usbinspect/modem_usb_info.h"

namespace wexal::platform {
namespace {

using namespace usbreq;

std::string Fixture(const std::string& tree) { return std::string(WEXAL_TEST_FIXTURES_DIR) + "/usb/" + tree; }

std::vector<uint8_t> Connection(UsbNodeHandle& hub, uint32_t code, uint32_t port) {
    std::vector<uint8_t> buffer(kConnectionInformationSize, 0);
    Put32(buffer.data(), 0, port);
    uint32_t returned = 0;
    EXPECT_TRUE(hub.Control(code, buffer.data(), kConnectionInformationSize, buffer.data(),
                            kConnectionInformationSize, &returned));
    return buffer;
}

std::wstring PortName(UsbNodeHandle& hub, uint32_t code, uint32_t port) {
    std::vector<uint8_t> buffer(200, 0);
    Put32(buffer.data(), 0, port);
    uint32_t returned = 0;
    if (!hub.Control(code, buffer.data(), 200, buffer.data(), 200, &returned)) return L"(failed)";
    std::wstring name;
    for (size_t at = kPortNameTextOffset; Get16(buffer.data(), at) != 0; at += 2) name.push_back(Get16(buffer.data(), at));
    return name;
}

TEST(SysfsUsbHost, WalkFindsTheSuperSpeedModemMetLastWithItsIdentity) {
    SysfsUsbHost host(Fixture("laptop-two-buses"));
    const usbinspect::ModemUsbInfo info = usbinspect::GetModemUsbInfo(host);
    EXPECT_EQ(info.UsbSpeed, 3u);
    EXPECT_EQ(info.IsSuperSpeed, 1);
    EXPECT_EQ(info.HardwareId, L"USB\\VID_1199&PID_9091&REV_0006");
    EXPECT_EQ(info.InstanceId, L"USB\\VID_1199&PID_9091\\LF93917211031016");
    EXPECT_EQ(info.DeviceDescription, L"Quillmoor Wireless QW7411");
    EXPECT_EQ(info.PowerState, kPowerDeviceD0);
}

TEST(SysfsUsbHost, WithoutProductStringTheModemKeepsSpeedAndPowerOnly) {
    SysfsUsbHost host(Fixture("module-without-product"));
    const usbinspect::ModemUsbInfo info = usbinspect::GetModemUsbInfo(host);
    EXPECT_EQ(info.UsbSpeed, 2u);
    EXPECT_EQ(info.IsSuperSpeed, 0);
    EXPECT_EQ(info.InstanceId, L"");
    EXPECT_EQ(info.DeviceDescription, L"");
    EXPECT_EQ(info.PowerState, kPowerDeviceD3);
}

TEST(SysfsUsbHost, HubsAnswerPortsByTheirSysfsNames) {
    SysfsUsbHost host(Fixture("laptop-two-buses"));
    std::unique_ptr<UsbNodeHandle> root = host.OpenHub(L"\\\\.\\usb1");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(PortName(*root, kGetNodeConnectionName, 1), L"1-1");
    EXPECT_EQ(PortName(*root, kGetNodeConnectionName, 3), L"(failed)");  // a receiver, not a hub
    EXPECT_EQ(PortName(*root, kGetNodeConnectionDriverKeyName, 3), L"1-3");
    EXPECT_EQ(PortName(*root, kGetNodeConnectionDriverKeyName, 2), L"(failed)");  // nothing on port 2

    std::unique_ptr<UsbNodeHandle> inner = host.OpenHub(L"\\\\.\\1-1.2");
    ASSERT_NE(inner, nullptr);
    std::vector<uint8_t> information(kNodeInformationSize, 0);
    uint32_t returned = 0;
    ASSERT_TRUE(inner->Control(kGetNodeInformation, information.data(), kNodeInformationSize, information.data(),
                               kNodeInformationSize, &returned));
    EXPECT_EQ(information[kNodeInformationPortCountOffset], 4);

    const std::vector<uint8_t> modem = Connection(*inner, kGetNodeConnectionInformationEx, 4);
    EXPECT_EQ(Get16(modem.data(), kConnVendorOffset), 0x0BDB);
    EXPECT_EQ(Get16(modem.data(), kConnProductOffset), 0x1926);
    EXPECT_EQ(Get16(modem.data(), kConnBcdUsbOffset), 0x0200);
    EXPECT_EQ(modem[kConnCurrentConfigurationOffset], 3);
    EXPECT_EQ(modem[kSpeedOffset], kUsbHighSpeed);
    EXPECT_EQ(modem[kConnIsHubOffset], 0);
    EXPECT_EQ(Get16(modem.data(), kConnAddressOffset), 5);
    EXPECT_EQ(Get32(modem.data(), kConnStatusOffset), kDeviceConnected);
    EXPECT_EQ(Get32(Connection(*inner, kGetNodeConnectionInformationEx, 1).data(), kConnStatusOffset),
              kNoDeviceConnected);

    EXPECT_EQ(host.OpenHub(L"\\\\.\\1-1.2.4"), nullptr);  // a modem is no hub
    EXPECT_EQ(host.OpenHub(L"\\\\.\\1-1:1.0"), nullptr);  // an interface is no device
    EXPECT_EQ(host.OpenHub(L"usb1"), nullptr);            // not a device path
}

TEST(SysfsUsbHost, ListsDevicesWithoutRootHubsAndHubsWithThem) {
    SysfsUsbHost host(Fixture("laptop-two-buses"));
    auto keys = [&](UsbInterfaceClass interfaceClass) {
        std::vector<UsbInterfaceNode> nodes;
        EXPECT_TRUE(host.ListInterfaces(interfaceClass, &nodes));
        std::vector<std::wstring> names;
        for (const auto& node : nodes) names.push_back(node.driverKeyName);
        return names;
    };
    EXPECT_EQ(keys(UsbInterfaceClass::Device),
              (std::vector<std::wstring>{L"1-1", L"1-1.1", L"1-1.2", L"1-1.2.4", L"1-3", L"2-2"}));
    EXPECT_EQ(keys(UsbInterfaceClass::Hub),
              (std::vector<std::wstring>{L"usb1", L"usb2", L"usb3", L"1-1", L"1-1.2"}));

    UsbDeviceIdentity identity;
    ASSERT_TRUE(host.ReadDeviceIdentity(L"1-1.2.4", &identity));
    EXPECT_EQ(identity.description, L"TM5321 gw");
    EXPECT_EQ(identity.hardwareIds, (std::vector<std::wstring>{L"USB\\VID_0BDB&PID_1926&REV_0000",
                                                               L"USB\\VID_0BDB&PID_1926"}));
    EXPECT_FALSE(host.ReadDeviceIdentity(L"9-9", &identity));
}

TEST(SysfsUsbHost, MissingSysfsGivesAnEmptyRecord) {
    SysfsUsbHost host("/nonexistent-wexal-root");
    EXPECT_EQ(usbinspect::GetModemUsbInfo(host), usbinspect::ModemUsbInfo{});
}

// A one-device tree in a temporary folder, for the table of link speeds.
class TemporaryTree {
public:
    TemporaryTree() {
        Device("usb1", {{"idVendor", "1d6b"}, {"bDeviceClass", "09"}, {"maxchild", "1"}, {"speed", "5000"}});
    }
    void Device(const std::string& name, const std::vector<std::pair<std::string, std::string>>& attributes) {
        const std::string dir = root_ + "/bus/usb/devices/" + name;
        std::filesystem::create_directories(dir + "/power");
        for (const auto& [file, value] : attributes) std::ofstream(dir + "/" + file) << value << "\n";
    }
    const std::string& root() const { return root_; }

private:
    fakes::ScratchFolder scratch_{"sysfs"};
    std::string root_ = scratch_.string();
};

struct LinkCase {
    const char* speed;
    const char* version;
    const char* runtimeStatus;
    uint32_t usbSpeed;
    uint8_t isSuperSpeed;
    uint32_t powerState;
};

class SysfsLinkSpeed : public ::testing::TestWithParam<LinkCase> {};

TEST_P(SysfsLinkSpeed, MapsToDeviceSpeedFlagsAndPower) {
    const LinkCase& c = GetParam();
    TemporaryTree tree;
    tree.Device("1-1", {{"idVendor", "1199"}, {"idProduct", "9071"}, {"bDeviceClass", "00"}, {"speed", c.speed},
                        {"version", c.version}, {"product", "QW7455"}, {"power/runtime_status", c.runtimeStatus}});
    SysfsUsbHost host(tree.root());
    const usbinspect::ModemUsbInfo info = usbinspect::GetModemUsbInfo(host);
    EXPECT_EQ(info.UsbSpeed, c.usbSpeed);
    EXPECT_EQ(info.IsSuperSpeed, c.isSuperSpeed);
    EXPECT_EQ(info.PowerState, c.powerState);
}

INSTANTIATE_TEST_SUITE_P(Cases, SysfsLinkSpeed,
                         ::testing::Values(LinkCase{"1.5", " 1.10", "active", 0, 0, kPowerDeviceD0},
                                           LinkCase{"12", " 2.00", "suspended", 1, 0, kPowerDeviceD3},
                                           LinkCase{"480", " 2.10", "unsupported", 2, 0, kPowerDeviceD0},
                                           // a USB 3 device held at high speed is still capable
                                           LinkCase{"480", " 3.20", "resuming", 2, 1, kPowerDeviceD3},
                                           LinkCase{"5000", " 3.20", "error", 3, 1, kPowerDeviceUnspecified},
                                           LinkCase{"10000", " 3.20", "active", 3, 1, kPowerDeviceD0},
                                           LinkCase{"20000", " 3.20", "active", 3, 1, kPowerDeviceD0}));

TEST(DmiHostIdentity, ReadsVendorAndProductNameAsTheTwoProperties) {
    struct Case {
        const char* tree;
        HostProperty::Kind manufacturerKind;
        std::wstring manufacturer;
        HostProperty::Kind modelKind;
        std::wstring model;
    };
    const Case cases[] = {
        {"laptop-two-buses", HostProperty::Kind::Text, L"NORDWICK", HostProperty::Kind::Text, L"NW1420AQ01"},
        {"module-without-product", HostProperty::Kind::Empty, L"", HostProperty::Kind::Failed, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tree);
        DmiHostIdentity identity(Fixture(c.tree));
        int visits = 0;
        identity.VisitComputerSystem([&](HostObject& object) {
            ++visits;
            const HostProperty manufacturer = object.Get(L"Manufacturer");
            const HostProperty model = object.Get(L"Model");
            EXPECT_EQ(manufacturer.kind, c.manufacturerKind);
            EXPECT_EQ(manufacturer.text, c.manufacturer);
            EXPECT_EQ(model.kind, c.modelKind);
            EXPECT_EQ(model.text, c.model);
            EXPECT_EQ(object.Get(L"Domain").kind, HostProperty::Kind::Failed);
        });
        EXPECT_EQ(visits, 1);
    }
    int visits = 0;
    DmiHostIdentity(Fixture("no-such-tree")).VisitComputerSystem([&](HostObject&) { ++visits; });
    EXPECT_EQ(visits, 0);
}

// Where the modem's product string should be, a tree holds a FIFO nobody
// writes or a link to /dev/zero: the walk neither waits nor reads without
// end, and the modem keeps its link speed.
TEST(SysfsUsbHost, ProductThatIsNoRegularFileCostsTheModemNothingButItsIdentity) {
    for (const std::string kind : {"fifo", "zero"}) {
        SCOPED_TRACE(kind);
        TemporaryTree tree;
        tree.Device("1-1", {{"idVendor", "1199"}, {"idProduct", "9091"}, {"bDeviceClass", "00"}, {"speed", "5000"},
                            {"version", " 3.20"}, {"power/runtime_status", "active"}});
        const std::string product = tree.root() + "/bus/usb/devices/1-1/product";
        if (kind == "fifo") {
            ASSERT_EQ(mkfifo(product.c_str(), 0600), 0);
        } else {
            ASSERT_EQ(symlink("/dev/zero", product.c_str()), 0);
        }
        SysfsUsbHost host(tree.root());
        const usbinspect::ModemUsbInfo info = usbinspect::GetModemUsbInfo(host);
        EXPECT_EQ(info.UsbSpeed, 3u);
        EXPECT_EQ(info.IsSuperSpeed, 1);
        EXPECT_EQ(info.PowerState, kPowerDeviceD0);
        EXPECT_EQ(info.DeviceDescription, L"");
    }
}

TEST(DmiHostIdentity, BlankOrNulValuesAreNotSetAndALineBreakEndsTheValue) {
    struct Case {
        const char* name;
        std::string bytes;
        HostProperty::Kind kind;
        std::wstring text;
    };
    const Case cases[] = {
        {"accented vendor", "Caf\xC3\xA9 GmbH\n", HostProperty::Kind::Text, L"Caf\u00E9 GmbH"},
        {"padded with blanks", "NORDWICK      \n", HostProperty::Kind::Text, L"NORDWICK"},
        {"only blanks", "          \n", HostProperty::Kind::Empty, L""},
        {"only NUL bytes", std::string(8, '\0') + "\n", HostProperty::Kind::Empty, L""},
        {"blanks then NUL bytes", "  " + std::string(4, '\0'), HostProperty::Kind::Empty, L""},
        {"embedded line break", "NORDWICK\n  Injected: line\n", HostProperty::Kind::Text, L"NORDWICK"},
        {"embedded carriage return", "NORDWICK\r\nMore", HostProperty::Kind::Text, L"NORDWICK"},
        {"only a line end", "\n", HostProperty::Kind::Empty, L""},
    };
    // DMI strings read in the locale's encoding, as the tool runs.
    const std::string previousLocale = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryTree tree;
        const std::string dmi = tree.root() + "/class/dmi/id";
        std::filesystem::create_directories(dmi);
        std::ofstream(dmi + "/sys_vendor", std::ios::binary) << c.bytes;
        int visits = 0;
        DmiHostIdentity(tree.root()).VisitComputerSystem([&](HostObject& object) {
            ++visits;
            const HostProperty manufacturer = object.Get(L"Manufacturer");
            EXPECT_EQ(manufacturer.kind, c.kind);
            EXPECT_EQ(manufacturer.text, c.text);
        });
        EXPECT_EQ(visits, 1);
    }
    std::setlocale(LC_CTYPE, previousLocale.c_str());
}

}  // namespace
}  // namespace wexal::platform
