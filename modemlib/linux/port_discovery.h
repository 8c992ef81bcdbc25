// The host's QMI control ports, found in sysfs: USB interfaces bound to
// qmi_wwan (class/usbmisc/cdc-wdm*) and the WWAN subsystem's QMI ports
// (class/wwan/*qmi*), each with the identity of the device behind it.
#pragma once

#include <string>
#include <vector>

namespace wexal::qmi {

enum class PortBus { kUnknown, kUsb, kPcie };

struct QmiPort {
    std::string node;      // the device node, /dev/<name>
    std::string key;       // at most 15 bytes: the USB serial, else vendor:product
    std::string deviceId;  // Windows-style device ID: USB\VID_1199&PID_9091&MI_08\<serial>
    PortBus bus = PortBus::kUnknown;
};

// Every QMI control port under sysfsRoot, USB ports first, each group in
// the natural order of the names (cdc-wdm2 before cdc-wdm10).
std::vector<QmiPort> DiscoverPorts(const std::string& sysfsRoot);

// The port behind a device node given by name (WEXAL_QMI_DEVICE, or the
// path the tool connects to). A node sysfs does not know (a pseudo-terminal
// of an emulator) keeps its path as its device ID and its last path
// component as its key.
QmiPort DescribePort(const std::string& sysfsRoot, const std::string& node);

}  // namespace wexal::qmi
