// The device report in plain text, and what both forms share: the computer
// identity query and the power-mode switch.
#include "reports/device_config.h"

#include <algorithm>
#include <array>
#include <string>

#include "common/text/format.h"
#include "common/text/narrow_decoding.h"
#include "common/toolbox/toolboxdebug.h"
#include "run/report_sink.h"
#include "abi/modem_api.h"
#include "platform/clock.h"
#include "platform/host_identity.h"
#include "reports/composition_info.h"
#include "reports/device_reads.h"
#include "reports/device_tables.h"
#include "reports/report_text.h"
#include "usbinspect/modem_usb_info.h"

namespace wexal::reports {
namespace {

using text::FormatLine;

constexpr size_t kWideBufferSize = 255;
constexpr const wchar_t* kNotSet = L"Not set";

void CopyBounded(wchar_t* out, size_t capacity, const std::wstring& text) {
    if (capacity == 0) return;
    const size_t length = std::min(text.size(), capacity - 1);
    std::copy_n(text.c_str(), length, out);
    out[length] = 0;
}

// Firmware strings carry build details after the version; only the first
// word is the version. The PRI string is the other way round: its first word
// is a part number and the version follows it.
std::wstring FirstWord(const std::wstring& text) { return text.substr(0, text.find(L' ')); }
std::wstring AfterFirstWord(const std::wstring& text) {
    const size_t blank = text.find(L' ');
    return blank == std::wstring::npos ? text : text.substr(blank + 1);
}

}  // namespace

CDeviceConfig::CDeviceConfig(const DeviceReportPorts& ports) : ports_(ports) {
    TBD_CALL_SCOPE(L"CDeviceConfig::CDeviceConfig()");
}

CDeviceConfig::~CDeviceConfig() { TBD_CALL_SCOPE(L"CDeviceConfig::~CDeviceConfig()"); }

int32_t CDeviceConfig::GetComputerManufacturerAndModel(run::ReportSink& sink) {
    TBD_CALL_SCOPE(L"CDeviceConfig::GetComputerManufacturerAndModel()");
    wchar_t manufacturer[kWideBufferSize] = {};
    wchar_t model[kWideBufferSize] = {};
    QueryManufacturerAndModel(manufacturer, kWideBufferSize, model, kWideBufferSize);
    sink.record().computer = run::ComputerRecord{manufacturer, model};
    sink.WriteLine(FittedLine(L"============ Computer ============\r\n  Manufacturer:\t\t%s\r\n  Model:\t\t%s\r\n",
                              std::wstring(manufacturer), std::wstring(model)));
    return 1;
}

int32_t CDeviceConfig::GetImei(run::ReportSink& sink) {
    TBD_CALL_SCOPE(L"CDeviceConfig::GetImei()");
    ModemString deviceId;
    const uint32_t rc = ReadImei(ports_.modem, &deviceId);
    sink.record().imei = NoteRead(rc, deviceId);
    sink.WriteLine(rc == 0 ? FittedLine(L"  IMEI:\t\t\t%S\r\n", deviceId.str())
                           : FormatLine(L"  Failed to get IMEI (error code: %i).\r\n", rc));
    return rc == 0 ? 1 : 2;
}

int32_t CDeviceConfig::GetIccid(run::ReportSink& sink) {
    TBD_CALL_SCOPE(L"CDeviceConfig::GetIccid()");
    ModemString iccid;
    const uint32_t rc = ReadIccid(ports_.modem, &iccid);
    sink.record().iccid = NoteRead(rc, iccid);
    sink.WriteLine(rc == 0 ? FittedLine(L"  ICCID:\t\t%S \r\n", iccid.str())
                           : FormatLine(L"  Failed to get ICCID (error code: %i).\r\n", rc));
    return rc == 0 ? 1 : 2;
}

int32_t CDeviceConfig::GetDeviceConfig(run::ReportSink& sink) {
    TBD_CALL_SCOPE(L"CDeviceConfig::GetDeviceConfig()");
    ModemString model, revision, manufacturer, voice, min;
    sink.WriteLine(L"==== WWAN device configuration ===\r\n");
    run::DeviceConfigurationRecord& noted = sink.record().deviceConfiguration.emplace();

    // The model ID line is written whatever the read gave, and so is its value.
    ReadModelId(ports_.modem, &model);
    noted.modelId = BufferText(model);
    sink.WriteLine(FittedLine(L"  Model ID:\t\t%S\r\n", model.str()));
    noted.manufacturer = ReadText(ReadManufacturer(ports_.modem, &manufacturer), manufacturer);
    if (noted.manufacturer) sink.WriteLine(FittedLine(L"  Manufacturer:\t\t%S\r\n", manufacturer.str()));
    noted.voiceNumber = ReadText(ReadVoiceNumber(ports_.modem, &voice, &min), voice);
    if (noted.voiceNumber) sink.WriteLine(FittedLine(L"  Voice Number:\t\t%S\r\n", voice.str()));
    noted.hardwareRevision = ReadText(ReadHardwareRevision(ports_.modem, &revision), revision);
    if (noted.hardwareRevision) sink.WriteLine(FittedLine(L"  Hardware Revision:\t%S\r\n", revision.str()));

    WriteConnection(sink, &noted);
    WriteFirmwareRevisions(sink, &noted);

    const FirmwareInfo info = ReadFirmwareInfo(ports_.modem);
    NoteFirmwareInfo(info, &noted);
    if (info.rc != 0) {
        sink.WriteConsoleLine(L"  Failed to get device configuration.\r\n");
        return 2;
    }
    sink.WriteLine(FormatLine(
        L"  Carrier ID:\t\t%s\r\n  Firmware ID:\t\t%i\r\n  GPS Capability:\t%s\r\n  Region:\t\t%i\r\n  Technology:\t\t%s\r\n",
        CarrierName(info.carrier), info.firmwareId, GpsText(info.gps), info.region, TechnologyName(info.technology)));
    sink.WriteLine(L"==================================\r\n");
    return 1;
}

void CDeviceConfig::WriteConnection(run::ReportSink& sink, run::DeviceConfigurationRecord* noted) {
    std::array<uint8_t, modem::kCompositionRecordSize> record{};
    const uint32_t rc = ports_.modem.GetCompositionInfo(record.data());
    if (rc == 0) {
        const CompositionInfo composition = CompositionInfo::FromRecord(record.data());
        if (composition.IsPcie()) {
            TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"Connection Type: PCIe");
            sink.WriteLine(L"  Connection Type:\tPCIe\r\n");
            noted->connectionType = L"PCIe";
            return;
        }
        const uint32_t number = composition.CompositionNumber();
        TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"USB Composition: %u", number);
        sink.WriteLine(FormatLine(L"  USB Composition:\t%u\r\n", number));
        noted->usbComposition = number;
    }
    // The speed code doubles as the major USB version: 2 is USB 2.0, 3 is USB 3.0.
    const uint32_t speed = usbinspect::GetModemUsbInfo(ports_.usb).UsbSpeed & 0xFF;
    TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"USB Connection Type: USB %u.0", speed);
    sink.WriteLine(FormatLine(L"  USB Connection Type:\tUSB %u.0\r\n", speed));
    noted->connectionType = FormatLine(L"USB %u.0", speed);
}

void CDeviceConfig::WriteFirmwareRevisions(run::ReportSink& sink, run::DeviceConfigurationRecord* noted) {
    ModemString firmware, boot, pri;
    const uint32_t rc = ports_.modem.GetFirmwareRevisions(ModemString::kCapacity, firmware.data(),
                                                          ModemString::kCapacity, boot.data(), ModemString::kCapacity,
                                                          pri.data());
    if (rc != 0) return;
    const std::wstring firmwareText = FirstWord(FromAnsi(firmware)).substr(0, kWideBufferSize - 1);
    const std::wstring bootText = FirstWord(FromAnsi(boot)).substr(0, kWideBufferSize - 1);
    const std::wstring priText = AfterFirstWord(FromAnsi(pri)).substr(0, kWideBufferSize - 1);
    TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"F/W Version: %s", firmwareText);
    TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"Boot Version: %s", bootText);
    TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"PRI Version: %s", priText);
    sink.WriteLine(FittedLine(L"  Firmware Version:\t%s\r\n  Boot Version:\t\t%s\r\n  PRI Version:\t\t%s\r\n",
                              firmwareText, bootText, priText));
    noted->firmwareVersion = firmwareText;
    noted->bootVersion = bootText;
    noted->priVersion = priText;
}

std::wstring CDeviceConfig::FromAnsi(const ModemString& modemText) const {
    return text::DecodeNarrow(modemText.c_str()).substr(0, kWideBufferSize);
}

int32_t CDeviceConfig::SetPowerMode(int32_t mode) {
    const uint32_t requested = static_cast<uint32_t>(mode);
    uint32_t current = 0;
    uint32_t rc = ports_.modem.GetPower(&current);
    TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"::GetPower: rCode %i oPowerMode: %i", rc, current);
    // A failed read says nothing about the mode, so the switch goes ahead.
    if (rc == 0 && current == requested) return 1;

    rc = ports_.modem.SetPower(requested);
    TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"SetPower: rCode %i", rc);

    constexpr int32_t kAttempts = 10;
    // A modem on its way online answers 8 until it is there.
    constexpr uint32_t kModemComingOnline = 8;
    for (int32_t attempt = 0; attempt < kAttempts; ++attempt) {
        ports_.clock.Sleep(1000);
        rc = ports_.modem.GetPower(&current);
        TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"::GetPower: rCode %i oPowerMode: %i iRetry: %i", rc, current,
                 attempt);
        if (rc == 0 && current == requested) return 1;
        if (rc == kModemComingOnline && mode == 0) return 1;
    }
    return 2;
}

int32_t CDeviceConfig::QueryManufacturerAndModel(wchar_t* manufacturer, size_t manufacturerCapacity, wchar_t* model,
                                                 size_t modelCapacity) {
    CopyBounded(manufacturer, manufacturerCapacity, kNotSet);
    CopyBounded(model, modelCapacity, kNotSet);
    ports_.host.VisitComputerSystem([&](platform::HostObject& object) {
        CopyBounded(manufacturer, manufacturerCapacity, ReadWmiProperty(object, L"Manufacturer"));
        CopyBounded(model, modelCapacity, ReadWmiProperty(object, L"Model"));
    });
    return 1;
}

std::wstring CDeviceConfig::ReadWmiProperty(platform::HostObject& object, const wchar_t* propertyName) {
    const platform::HostProperty property = object.Get(propertyName);
    switch (property.kind) {
        case platform::HostProperty::Kind::Text: return property.text;
        case platform::HostProperty::Kind::Array: return L"Unknown";
        default: return kNotSet;
    }
}

}  // namespace wexal::reports
