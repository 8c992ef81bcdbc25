#include "reports/device_report_factory.h"

#include "platform/host_identity.h"
#include "platform/usb_host.h"

namespace wexal::reports {
namespace {

class NoHostIdentity : public platform::HostIdentity {
public:
    void VisitComputerSystem(const std::function<void(platform::HostObject&)>&) override {}
};

class NoUsbHost : public platform::UsbHost {
public:
    bool ListInterfaces(platform::UsbInterfaceClass, std::vector<platform::UsbInterfaceNode>* nodes) override {
        nodes->clear();
        return true;
    }
    void ReleaseInterfaces(platform::UsbInterfaceClass) override {}
    uint32_t ReadPowerState(const platform::UsbInterfaceNode&) override { return 0; }
    bool ReadDeviceIdentity(const std::wstring&, platform::UsbDeviceIdentity*) override { return false; }
    bool ForEachHostController(const std::function<void(platform::UsbNodeHandle&)>&) override { return true; }
    std::unique_ptr<platform::UsbNodeHandle> OpenHub(const std::wstring&) override { return nullptr; }
};

}  // namespace

std::unique_ptr<CDeviceConfig> CreateDeviceReport(bool xml, modem::ModemApi& modem, platform::Clock& clock,
                                                  platform::HostIdentity* host, platform::UsbHost* usb) {
    // Stateless stand-ins, shared by every report that lacks the real port.
    static NoHostIdentity noHost;
    static NoUsbHost noUsb;
    const DeviceReportPorts ports{modem, clock, host != nullptr ? *host : noHost, usb != nullptr ? *usb : noUsb};
    if (xml) return std::make_unique<CDeviceConfigXml>(ports);
    return std::make_unique<CDeviceConfig>(ports);
}

}  // namespace wexal::reports
