// The USB host port on Linux, answered from sysfs. A bus (usbN) is a host
// controller with its root hub; a device's sysfs name ("2-1.4") is its
// driver key, and the device on port p of hub H is "H.p" ("N-p" under the
// root hub usbN). Hub paths are "\\\\.\\" and that name.
#pragma once

#include <string>
#include <vector>

#include "platform/usb_host.h"

namespace wexal::platform {

class SysfsUsbHost : public UsbHost {
public:
    // sysfsRoot: the directory holding bus/usb/devices, normally "/sys".
    explicit SysfsUsbHost(std::string sysfsRoot = "/sys");

    bool ListInterfaces(UsbInterfaceClass interfaceClass, std::vector<UsbInterfaceNode>* nodes) override;
    void ReleaseInterfaces(UsbInterfaceClass interfaceClass) override;
    uint32_t ReadPowerState(const UsbInterfaceNode& node) override;
    bool ReadDeviceIdentity(const std::wstring& driverKey, UsbDeviceIdentity* identity) override;
    bool ForEachHostController(const std::function<void(UsbNodeHandle&)>& visit) override;
    std::unique_ptr<UsbNodeHandle> OpenHub(const std::wstring& devicePath) override;

    // The sysfs device's attribute up to its line end; false when absent or
    // not a regular file.
    bool ReadAttribute(const std::string& device, const std::string& attribute, std::string* value) const;
    bool IsDevice(const std::string& device) const;
    bool IsHub(const std::string& device) const;

private:
    // USB device names (no interfaces), buses first by number, then devices.
    std::vector<std::string> ListDevices() const;

    std::string devicesDir_;
    std::vector<std::string> deviceNodes_;  // platformIndex -> sysfs name
};

}  // namespace wexal::platform
