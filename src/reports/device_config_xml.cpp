// The device report as elements of the XML report document. Values go in as
// plain ASCII XML text (XmlValue): a carrier called "AT&T", a model with
// a registered sign or a stray control byte must not break the stations' parsers.
#include <string>

#include "common/text/format.h"
#include "common/toolbox/toolboxdebug.h"
#include "run/report_sink.h"
#include "abi/modem_api.h"
#include "reports/device_config.h"
#include "reports/device_reads.h"
#include "reports/device_tables.h"
#include "reports/report_text.h"

namespace wexal::reports {

using text::FormatLine;

namespace {
constexpr size_t kWideBufferSize = 255;
}

CDeviceConfigXml::CDeviceConfigXml(const DeviceReportPorts& ports) : CDeviceConfig(ports) {
    TBD_CALL_SCOPE(L"CDeviceConfigXml::CDeviceConfigXml()");
}

int32_t CDeviceConfigXml::GetComputerManufacturerAndModel(run::ReportSink& sink) {
    TBD_CALL_SCOPE(L"CDeviceConfigXml::GetComputerManufacturerAndModel()");
    wchar_t manufacturer[kWideBufferSize] = {};
    wchar_t model[kWideBufferSize] = {};
    QueryManufacturerAndModel(manufacturer, kWideBufferSize, model, kWideBufferSize);
    sink.record().computer = run::ComputerRecord{manufacturer, model};
    sink.WriteLine(FittedLine(
        L"\t<Computer>\r\n\t\t<Manufacturer>%s</Manufacturer>\r\n\t\t<Model>%s</Model>\r\n\t</Computer>\r\n",
        XmlValue(manufacturer), XmlValue(model)));
    return 1;
}

int32_t CDeviceConfigXml::GetImei(run::ReportSink& sink) {
    TBD_CALL_SCOPE(L"CDeviceConfig::GetImei()");
    ModemString deviceId;
    const uint32_t rc = ReadImei(ports_.modem, &deviceId);
    sink.record().imei = NoteRead(rc, deviceId);
    sink.WriteLine(rc == 0 ? FittedLine(L"\t<IMEI>%S</IMEI>\r\n", XmlValue(deviceId.str()))
                           : L"\t<IMEI>Failed to get IMEI</IMEI>\r\n");
    return rc == 0 ? 1 : 2;
}

int32_t CDeviceConfigXml::GetIccid(run::ReportSink& sink) {
    TBD_CALL_SCOPE(L"CDeviceConfig::GetIccid()");
    ModemString iccid;
    const uint32_t rc = ReadIccid(ports_.modem, &iccid);
    sink.record().iccid = NoteRead(rc, iccid);
    sink.WriteLine(rc == 0 ? FittedLine(L"\t<ICCID>%S</ICCID>\r\n", XmlValue(iccid.str()))
                           : L"\t<ICCID>Failed to get ICCID</ICCID>\r\n");
    return rc == 0 ? 1 : 2;
}

int32_t CDeviceConfigXml::GetDeviceConfig(run::ReportSink& sink) {
    TBD_CALL_SCOPE(L"CDeviceConfig::GetDeviceConfig()");
    ModemString model, revision, manufacturer, voice, min;
    sink.WriteLine(L"\t<DeviceConfiguration>\r\n");
    run::DeviceConfigurationRecord& noted = sink.record().deviceConfiguration.emplace();

    // The model ID line is written whatever the read gave, and so is its value.
    ReadModelId(ports_.modem, &model);
    noted.modelId = BufferText(model);
    sink.WriteLine(FittedLine(L"\t\t<ModelID>%S</ModelID>\r\n", XmlValue(model.str())));
    noted.manufacturer = ReadText(ReadManufacturer(ports_.modem, &manufacturer), manufacturer);
    if (noted.manufacturer) {
        sink.WriteLine(FittedLine(L"\t\t<Manufacturer>%S</Manufacturer>\r\n", XmlValue(manufacturer.str())));
    }
    noted.voiceNumber = ReadText(ReadVoiceNumber(ports_.modem, &voice, &min), voice);
    if (noted.voiceNumber) {
        sink.WriteLine(FittedLine(L"\t\t<VoiceNumber>%S</VoiceNumber>\r\n", XmlValue(voice.str())));
    }
    noted.hardwareRevision = ReadText(ReadHardwareRevision(ports_.modem, &revision), revision);
    if (noted.hardwareRevision) {
        sink.WriteLine(FittedLine(L"\t\t<HardwareRevision>%S</HardwareRevision>\r\n", XmlValue(revision.str())));
    }

    const FirmwareInfo info = ReadFirmwareInfo(ports_.modem);
    NoteFirmwareInfo(info, &noted);
    if (info.rc != 0) {
        sink.WriteConsoleLine(L"\t<DeviceConfiguration>Failed to get device configuration</DeviceConfiguration>\r\n");
        // The file's element is open since the first line; closing it keeps
        // the report file a well-formed document.
        sink.WriteFileLine(L"\t</DeviceConfiguration>\r\n");
        return 2;
    }
    sink.WriteLine(FormatLine(L"\t\t<Carrier>%s</Carrier>\r\n\t\t<FirmwareId>%i</FirmwareId>\r\n\t\t<GPSCapability>%s</"
                              L"GPSCapability>\r\n\t\t<Region>%i</Region>\r\n\t\t<Technology>%s</Technology>\r\n",
                              XmlValue(CarrierName(info.carrier)), info.firmwareId, GpsText(info.gps), info.region,
                              TechnologyName(info.technology)));
    sink.WriteLine(L"\t</DeviceConfiguration>\r\n");
    return 1;
}

}  // namespace wexal::reports
