// The device report: host identity, IMEI, ICCID and the modem's
// configuration, in text (CDeviceConfig) or XML (CDeviceConfigXml), and the
// power-mode switch the FTM sweep uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace wexal::run {
class ReportSink;
struct DeviceConfigurationRecord;
}
namespace wexal::modem {
class ModemApi;
}
namespace wexal::platform {
class Clock;
class HostIdentity;
class HostObject;
class UsbHost;
}  // namespace wexal::platform

namespace wexal::reports {

struct ModemString;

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
    virtual int32_t GetComputerManufacturerAndModel(run::ReportSink& sink);
    virtual int32_t GetImei(run::ReportSink& sink);
    virtual int32_t GetIccid(run::ReportSink& sink);
    virtual int32_t GetDeviceConfig(run::ReportSink& sink);

    // 1 when the modem is in the requested mode (2 = FTM, 0 = online), 2 when
    // it did not get there.
    int32_t SetPowerMode(int32_t mode);

    // Fills both buffers (capacities in characters, terminator included)
    // from the host's computer-system object; "Not set" where a value cannot
    // be had. Always 1.
    int32_t QueryManufacturerAndModel(wchar_t* manufacturer, size_t manufacturerCapacity, wchar_t* model,
                                      size_t modelCapacity);
    // One property as text: "Not set" when it is missing, empty or null,
    // "Unknown" when it is a list.
    std::wstring ReadWmiProperty(platform::HostObject& object, const wchar_t* propertyName);

protected:
    const DeviceReportPorts ports_;

private:
    // Text form only: the composition or PCIe line and the USB version.
    void WriteConnection(run::ReportSink& sink, run::DeviceConfigurationRecord* noted);
    void WriteFirmwareRevisions(run::ReportSink& sink, run::DeviceConfigurationRecord* noted);
    // The firmware strings are cut at their blanks, so they are decoded
    // here, by the rule every "%S" follows.
    std::wstring FromAnsi(const ModemString& text) const;
};

class CDeviceConfigXml : public CDeviceConfig {
public:
    explicit CDeviceConfigXml(const DeviceReportPorts& ports);
    int32_t GetComputerManufacturerAndModel(run::ReportSink& sink) override;
    int32_t GetImei(run::ReportSink& sink) override;
    int32_t GetIccid(run::ReportSink& sink) override;
    int32_t GetDeviceConfig(run::ReportSink& sink) override;
};

}  // namespace wexal::reports
