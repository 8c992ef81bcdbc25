// The host's modem control ports, found in sysfs: USB interfaces bound to
// qmi_wwan (QMI) or cdc_mbim (MBIM) (class/usbmisc/cdc-wdm*), and the WWAN
// subsystem's QMI and MBIM ports (class/wwan/*qmi*, class/wwan/*mbim*),
// each with the identity of the device behind it.
#pragma once

#include <string>
#include <vector>

namespace wexal::qmi {

enum class PortBus { kUnknown, kUsb, kPcie };
enum class PortKind { kQmi, kMbim };

struct QmiPort {
    std::string node;      // the device node, /dev/<name>
    std::string key;       // at most 15 bytes: the USB serial, else vendor:product
    std::string deviceId;  // Windows-style device ID: USB\VID_1199&PID_9091&MI_08\<serial>
    PortBus bus = PortBus::kUnknown;
    PortKind kind = PortKind::kQmi;
    // The USB device's manufacturer and product strings; a PCIe device has
    // none in sysfs and gives its IDs (VEN_17CB, DEV_0308) instead.
    std::string manufacturer;
    std::string model;
};

// Every control port under sysfsRoot: the QMI ports, then the MBIM ports;
// within each kind USB ports first, then WWAN ports, each group in the
// natural order of the names (cdc-wdm2 before cdc-wdm10).
std::vector<QmiPort> DiscoverPorts(const std::string& sysfsRoot);

// The port behind a device node given by name (WEXAL_QMI_DEVICE or
// WEXAL_MBIM_DEVICE, or the path the tool connects to). Its kind comes
// from sysfs, else `assumed`. A node sysfs does not know (a pseudo-terminal
// of an emulator) keeps its path as its device ID and its last path
// component as its key.
QmiPort DescribePort(const std::string& sysfsRoot, const std::string& node, PortKind assumed = PortKind::kQmi);

}  // namespace wexal::qmi
