#include "reports/device_reads.h"

#include "common/text/narrow_decoding.h"
#include "common/toolbox/toolboxdebug.h"
#include "abi/modem_api.h"

namespace wexal::reports {

namespace {

using StringRead = uint32_t (modem::ModemApi::*)(uint32_t, char*);

uint32_t ReadString(modem::ModemApi& modem, StringRead read, const wchar_t* traceFormat, ModemString* out) {
    const uint32_t rc = (modem.*read)(ModemString::kCapacity, out->data());
    TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, traceFormat, rc);
    return rc;
}

}  // namespace

uint32_t ReadModelId(modem::ModemApi& modem, ModemString* model) {
    return ReadString(modem, &modem::ModemApi::GetModelID, L"GetModelID: rCode %i", model);
}

uint32_t ReadManufacturer(modem::ModemApi& modem, ModemString* manufacturer) {
    return ReadString(modem, &modem::ModemApi::GetManufacturer, L"GetManufacturer: rCode %i", manufacturer);
}

uint32_t ReadVoiceNumber(modem::ModemApi& modem, ModemString* voice, ModemString* min) {
    const uint32_t rc = modem.GetVoiceNumber(ModemString::kCapacity, voice->data(), ModemString::kCapacity, min->data());
    TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"GetVoiceNumber: rCode %i", rc);
    return rc;
}

uint32_t ReadHardwareRevision(modem::ModemApi& modem, ModemString* revision) {
    return ReadString(modem, &modem::ModemApi::GetHardwareRevision, L"GetHardwareRevision: rCode %i", revision);
}

uint32_t ReadImei(modem::ModemApi& modem, ModemString* deviceId) {
    ModemString serial, meid;
    const uint32_t rc = modem.GetSerialNumbers(ModemString::kCapacity, serial.data(), ModemString::kCapacity,
                                               deviceId->data(), ModemString::kCapacity, meid.data());
    TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"GetSerialNumbers: rCode %i szSerialNum: %S szDeviceId: %S szMeid: %S",
             rc, serial.c_str(), deviceId->c_str(), meid.c_str());
    return rc;
}

uint32_t ReadIccid(modem::ModemApi& modem, ModemString* iccid) {
    const uint32_t rc = modem.UIMGetICCID(ModemString::kCapacity, iccid->data());
    TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"UIMGetICCID: rCode %i _szIccid: %S", rc, iccid->c_str());
    return rc;
}

FirmwareInfo ReadFirmwareInfo(modem::ModemApi& modem) {
    FirmwareInfo info;
    info.rc = modem.GetFirmwareInfo(&info.firmwareId, &info.technology, &info.carrier, &info.region, &info.gps);
    TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"GetFirmwareInfo: rCode %i", info.rc);
    TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"FirmwareID: %i Technology: %i Carrier: %i Region: %i GPSCapability: %i",
             info.firmwareId, info.technology, info.carrier, info.region, info.gps);
    return info;
}

const wchar_t* GpsText(uint32_t gpsCapability) { return gpsCapability == 0 ? L"No" : L"Yes"; }

std::optional<std::wstring> ReadText(uint32_t rc, const ModemString& text) {
    if (rc != 0) return std::nullopt;
    return BufferText(text);
}

std::wstring BufferText(const ModemString& text) { return text::DecodeNarrow(text.c_str()); }

run::StringRead NoteRead(uint32_t rc, const ModemString& text) {
    run::StringRead read;
    read.errorCode = rc;
    if (rc == 0) read.value = BufferText(text);
    return read;
}

void NoteFirmwareInfo(const FirmwareInfo& info, run::DeviceConfigurationRecord* noted) {
    noted->firmwareInfoCode = info.rc;
    noted->firmwareId = info.firmwareId;
    noted->technology = info.technology;
    noted->carrierId = info.carrier;
    noted->region = info.region;
    noted->gpsCapability = info.gps;
}

}  // namespace wexal::reports
