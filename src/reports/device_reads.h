// The modem reads both forms of the device report share, each with its
// trace line.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "run/report_record.h"

namespace wexal::modem {
class ModemApi;
}

namespace wexal::reports {

// A zero-filled 8-bit buffer for one modem string. The library is told 255
// bytes; one more zero byte behind them keeps a string the library fills to
// the last byte terminated.
struct ModemString {
    static constexpr uint32_t kCapacity = 255;
    std::array<char, kCapacity + 1> bytes{};

    char* data() { return bytes.data(); }
    const char* c_str() const { return bytes.data(); }
    std::string str() const { return std::string(bytes.data()); }
};

uint32_t ReadModelId(modem::ModemApi& modem, ModemString* model);
uint32_t ReadManufacturer(modem::ModemApi& modem, ModemString* manufacturer);
uint32_t ReadVoiceNumber(modem::ModemApi& modem, ModemString* voice, ModemString* min);
uint32_t ReadHardwareRevision(modem::ModemApi& modem, ModemString* revision);
// The IMEI is the device ID of GetSerialNumbers.
uint32_t ReadImei(modem::ModemApi& modem, ModemString* deviceId);
uint32_t ReadIccid(modem::ModemApi& modem, ModemString* iccid);

struct FirmwareInfo {
    uint32_t rc = 0;
    uint32_t firmwareId = 0;
    uint32_t technology = 0;
    uint32_t carrier = 0;
    uint32_t region = 0;
    uint32_t gps = 0xFFFFFFFF;  // a library that leaves it unwritten means "Yes"
};
FirmwareInfo ReadFirmwareInfo(modem::ModemApi& modem);

// "No" for 0, "Yes" for any other value.
const wchar_t* GpsText(uint32_t gpsCapability);

// What a read gave, for the run's report record: the text, decoded as every
// "%S" decodes it, only when the read succeeded.
std::optional<std::wstring> ReadText(uint32_t rc, const ModemString& text);
// The buffer's text whatever the read gave, for a value the report prints
// even after a failed read (the model ID).
std::wstring BufferText(const ModemString& text);
run::StringRead NoteRead(uint32_t rc, const ModemString& text);
void NoteFirmwareInfo(const FirmwareInfo& info, run::DeviceConfigurationRecord* noted);

}  // namespace wexal::reports
