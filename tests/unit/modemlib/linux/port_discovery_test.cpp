// Control ports found in a recorded-style sysfs tree: USB interfaces bound
// to qmi_wwan or cdc_mbim and WWAN QMI and MBIM ports, with the identity of
// their device, QMI ports before MBIM ports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port_discovery.h"
#include "sysfs_tree.h"

namespace wexal::qmi {
namespace {

using testing::SysfsTree;

constexpr char kUsbDevice[] = "devices/pci0000:00/0000:00:14.0/usb1/1-2";

// A USB modem's interface `interface` with a cdc-wdm node, bound to `driver`.
void AddUsbPort(const SysfsTree& tree, const std::string& device, const std::string& interface,
                const std::string& node, const std::string& driver) {
    const std::string interfaceDir = device + "/" + interface;
    tree.File(interfaceDir + "/bInterfaceNumber", interface.substr(interface.rfind('.') + 1) + "\n");
    tree.Folder("bus/usb/drivers/" + driver);
    tree.Link(interfaceDir + "/driver", "../../../../../../bus/usb/drivers/" + driver);
    tree.Folder(interfaceDir + "/usbmisc/" + node);
    tree.Link(interfaceDir + "/usbmisc/" + node + "/device", "../..");
    tree.Link("class/usbmisc/" + node, "../../" + interfaceDir + "/usbmisc/" + node);
}

void AddUsbDevice(const SysfsTree& tree, const std::string& device, const char* vendor, const char* product,
                  const char* serial) {
    tree.File(device + "/idVendor", std::string(vendor) + "\n");
    tree.File(device + "/idProduct", std::string(product) + "\n");
    if (serial) tree.File(device + "/serial", std::string(serial) + "\n");
}

void AddPciModem(const SysfsTree& tree, const std::string& pci, std::initializer_list<const char*> ports) {
    tree.File(pci + "/vendor", "0x17cb\n");
    tree.File(pci + "/device", "0x0308\n");
    tree.File(pci + "/class", "0x0d4000\n");
    for (const char* port : ports) {
        tree.Folder(pci + "/mhi0/wwan/wwan0/" + port);
        tree.Link(std::string("class/wwan/") + port, "../../" + pci + "/mhi0/wwan/wwan0/" + port);
    }
}

TEST(PortDiscovery, FindsQmiAndMbimUsbPortsQmiFirstWithTheirUsbIdentity) {
    SysfsTree tree;
    AddUsbDevice(tree, kUsbDevice, "1199", "9091", "LF9391721103101");
    tree.File(std::string(kUsbDevice) + "/manufacturer", "Example Modems\n");
    tree.File(std::string(kUsbDevice) + "/product", "EX100 LTE\n");
    // The MBIM function has the lower number; the QMI port still comes first.
    AddUsbPort(tree, kUsbDevice, "1-2:1.12", "cdc-wdm0", "cdc_mbim");
    AddUsbPort(tree, kUsbDevice, "1-2:1.8", "cdc-wdm1", "qmi_wwan");
    // A control port of another driver is neither.
    AddUsbPort(tree, kUsbDevice, "1-2:1.3", "cdc-wdm2", "cdc_acm");

    const std::vector<QmiPort> ports = DiscoverPorts(tree.root());
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports[0].node, "/dev/cdc-wdm1");
    EXPECT_EQ(ports[0].kind, PortKind::kQmi);
    EXPECT_EQ(ports[0].key, "LF9391721103101");  // fits the key's 15 bytes
    EXPECT_EQ(ports[0].deviceId, "USB\\VID_1199&PID_9091&MI_08\\LF9391721103101");
    EXPECT_EQ(ports[0].bus, PortBus::kUsb);
    EXPECT_EQ(ports[1].node, "/dev/cdc-wdm0");
    EXPECT_EQ(ports[1].kind, PortKind::kMbim);
    EXPECT_EQ(ports[1].deviceId, "USB\\VID_1199&PID_9091&MI_12\\LF9391721103101");
    // What MBIM has no field for comes from the USB device.
    EXPECT_EQ(ports[1].manufacturer, "Example Modems");
    EXPECT_EQ(ports[1].model, "EX100 LTE");
}

TEST(PortDiscovery, KeyFallsBackToVendorAndProductWithoutAFittingSerial) {
    SysfsTree tree;
    const std::string noSerial = "devices/pci0000:00/0000:00:14.0/usb1/1-3";
    const std::string longSerial = "devices/pci0000:00/0000:00:14.0/usb1/1-4";
    AddUsbDevice(tree, noSerial, "2c7c", "0125", nullptr);
    AddUsbDevice(tree, longSerial, "1199", "9091", "0123456789ABCDEF0");
    AddUsbPort(tree, noSerial, "1-3:1.4", "cdc-wdm2", "qmi_wwan");
    AddUsbPort(tree, longSerial, "1-4:1.8", "cdc-wdm10", "qmi_wwan");

    const std::vector<QmiPort> ports = DiscoverPorts(tree.root());
    ASSERT_EQ(ports.size(), 2u);
    // Natural order: cdc-wdm2 before cdc-wdm10.
    EXPECT_EQ(ports[0].node, "/dev/cdc-wdm2");
    EXPECT_EQ(ports[0].key, "2c7c:0125");
    EXPECT_EQ(ports[0].deviceId, "USB\\VID_2C7C&PID_0125&MI_04\\1-3");
    EXPECT_EQ(ports[1].node, "/dev/cdc-wdm10");
    EXPECT_EQ(ports[1].key, "1199:9091");
    EXPECT_EQ(ports[1].deviceId, "USB\\VID_1199&PID_9091&MI_08\\0123456789ABCDEF0");
}

TEST(PortDiscovery, FindsTheWwanPortsOfAPcieModemQmiBeforeMbim) {
    SysfsTree tree;
    AddPciModem(tree, "devices/pci0000:00/0000:00:1c.0/0000:03:00.0", {"wwan0mbim0", "wwan0at0", "wwan0qmi0"});
    // A USB MBIM port comes after every QMI port, WWAN ones too.
    AddUsbDevice(tree, kUsbDevice, "2c7c", "0125", nullptr);
    AddUsbPort(tree, kUsbDevice, "1-2:1.4", "cdc-wdm0", "cdc_mbim");

    const std::vector<QmiPort> ports = DiscoverPorts(tree.root());
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_EQ(ports[0].node, "/dev/wwan0qmi0");
    EXPECT_EQ(ports[0].kind, PortKind::kQmi);
    EXPECT_EQ(ports[0].bus, PortBus::kPcie);
    EXPECT_EQ(ports[0].key, "17cb:0308");
    EXPECT_EQ(ports[0].deviceId, "PCI\\VEN_17CB&DEV_0308\\0000:03:00.0");
    EXPECT_EQ(ports[1].node, "/dev/cdc-wdm0");
    EXPECT_EQ(ports[1].kind, PortKind::kMbim);
    EXPECT_EQ(ports[2].node, "/dev/wwan0mbim0");
    EXPECT_EQ(ports[2].kind, PortKind::kMbim);
}

TEST(PortDiscovery, APcieModemWithOnlyAnMbimPortIsFound) {
    SysfsTree tree;
    AddPciModem(tree, "devices/pci0000:00/0000:00:1c.0/0000:04:00.0", {"wwan0mbim0", "wwan0at0"});

    const std::vector<QmiPort> ports = DiscoverPorts(tree.root());
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].node, "/dev/wwan0mbim0");
    EXPECT_EQ(ports[0].kind, PortKind::kMbim);
    EXPECT_EQ(ports[0].bus, PortBus::kPcie);
    EXPECT_EQ(ports[0].deviceId, "PCI\\VEN_17CB&DEV_0308\\0000:04:00.0");
    // PCI has no name strings in sysfs: its IDs stand in.
    EXPECT_EQ(ports[0].manufacturer, "VEN_17CB");
    EXPECT_EQ(ports[0].model, "DEV_0308");
    EXPECT_EQ(DescribePort(tree.root(), "/dev/wwan0mbim0").kind, PortKind::kMbim);
}

TEST(PortDiscovery, NoTreeMeansNoPorts) {
    SysfsTree tree;
    EXPECT_TRUE(DiscoverPorts(tree.Path("absent")).empty());
    EXPECT_TRUE(DiscoverPorts(tree.root()).empty());
}

TEST(PortDiscovery, DescribesANamedNodeFromSysfsOrKeepsItsPath) {
    SysfsTree tree;
    AddUsbDevice(tree, kUsbDevice, "1199", "9091", "LF93917211031016");
    AddUsbPort(tree, kUsbDevice, "1-2:1.8", "cdc-wdm0", "qmi_wwan");

    const QmiPort known = DescribePort(tree.root(), "/dev/cdc-wdm0");
    EXPECT_EQ(known.deviceId, "USB\\VID_1199&PID_9091&MI_08\\LF93917211031016");

    // An emulator's pseudo-terminal: sysfs knows nothing of it.
    const QmiPort pty = DescribePort(tree.root(), "/dev/pts/7");
    EXPECT_EQ(pty.node, "/dev/pts/7");
    EXPECT_EQ(pty.deviceId, "/dev/pts/7");
    EXPECT_EQ(pty.key, "7");
    EXPECT_EQ(pty.bus, PortBus::kUnknown);
    EXPECT_EQ(pty.kind, PortKind::kQmi);
    EXPECT_EQ(DescribePort(tree.root(), "/dev/pts/7", PortKind::kMbim).kind, PortKind::kMbim);

    // A link elsewhere that only shares the node's name is not that node.
    const QmiPort elsewhere = DescribePort(tree.root(), "/tmp/cdc-wdm0");
    EXPECT_EQ(elsewhere.deviceId, "/tmp/cdc-wdm0");
}

}  // namespace
}  // namespace wexal::qmi
