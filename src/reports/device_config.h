// The device report: host identity, IMEI, ICCID and the modem's
// configuration, in text (CDeviceConfig) or XML (CDeviceConfigXml), and the
// power-mode switch the FTM sweep uses.
#pragma once

#include <cstdint>
#include <string>

namespace wexal::frontend {
class ReportSink;
}
namespace wexal::modem {
class ModemApi;
}
namespace wexal::platform {
class Clock;
class HostIdentity;
class UsbHost;
}  // namespace wexal::platform

namespace wexal::reports {

// The ports the device report reads from.
struct DeviceReportPorts {
    modem::ModemApi& modem;
    platform::Clock& clock;
    platform::HostIdentity& host;
    platform::UsbHost& usb;
};

class CDeviceConfig {
public:
    explicit CDeviceConfig(const DeviceReportPorts& ports);
    virtual ~CDeviceConfig();

    // 1 when completed, 2 when the modem read they depend on failed.
    virtual int32_t GetComputerManufacturerAndModel(frontend::ReportSink& sink);
    virtual int32_t GetImei(frontend::ReportSink& sink);
    virtual int32_t GetIccid(frontend::ReportSink& sink);
    virtual int32_t GetDeviceConfig(frontend::ReportSink& sink);

    // 1 when the modem is in the requested mode (2 = FTM, 0 = online), 2 when
    // it did not get there.
    int32_t SetPowerMode(int32_t mode);

protected:
    const DeviceReportPorts ports_;
};

class CDeviceConfigXml : public CDeviceConfig {
public:
    explicit CDeviceConfigXml(const DeviceReportPorts& ports);
    int32_t GetComputerManufacturerAndModel(frontend::ReportSink& sink) override;
    int32_t GetImei(frontend::ReportSink& sink) override;
    int32_t GetIccid(frontend::ReportSink& sink) override;
    int32_t GetDeviceConfig(frontend::ReportSink& sink) override;
};

}  // namespace wexal::reports
