// The USB host port on Windows: the device installation database (SetupAPI)
// for the interface lists, identities and power states, and handles opened
// with CreateFileW for the hub requests.
#pragma once

#include <memory>

#include "platform/usb_host.h"

namespace wexal::platform {

class SetupApiUsbHost : public UsbHost {
public:
    SetupApiUsbHost();
    ~SetupApiUsbHost() override;

    bool ListInterfaces(UsbInterfaceClass interfaceClass, std::vector<UsbInterfaceNode>* nodes) override;
    void ReleaseInterfaces(UsbInterfaceClass interfaceClass) override;
    uint32_t ReadPowerState(const UsbInterfaceNode& node) override;
    bool ReadDeviceIdentity(const std::wstring& driverKey, UsbDeviceIdentity* identity) override;
    bool ForEachHostController(const std::function<void(UsbNodeHandle&)>& visit) override;
    std::unique_ptr<UsbNodeHandle> OpenHub(const std::wstring& devicePath) override;

private:
    struct Lists;  // the device information sets behind the interface lists
    std::unique_ptr<Lists> lists_;
};

}  // namespace wexal::platform
