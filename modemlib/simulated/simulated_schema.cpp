#include "simulated_schema.h"

namespace wexal::sim {
namespace {

constexpr FieldKind N8 = FieldKind::kNumber8;
constexpr FieldKind N32 = FieldKind::kNumber32;
constexpr FieldKind Text = FieldKind::kText;

// Keys of the operations whose answers depend on their arguments.
constexpr int kFtmKeys = 5;   // antenna, mode, band, channel, bandwidth
constexpr int kSarKeys = 5;   // tech, band, state, modulation, slot
constexpr int kBandKeys = 1;  // band of an antenna read

constexpr FieldSchema kFields[] = {
    {"QCWWAN2kEnumerateDevices", "result", N32, 0},
    {"QCWWAN2kEnumerateDevices", "count", N8, 0},
    {"QCWWAN2kEnumerateDevices", "path", Text, 1},
    {"QCWWAN2kEnumerateDevices", "key", Text, 1},
    {"QCWWAN2kConnect", "result", N32, 0},
    {"QCWWANDisconnect", "result", N32, 0},
    {"VelWWANConnect", "result", N32, 0},
    {"VelWWANConnect", "mask", N32, 0},
    {"QCWWANGetConnectedDeviceID", "result", N32, 0},
    {"QCWWANGetConnectedDeviceID", "id", Text, 0},
    {"GetSerialNumbers", "result", N32, 0},
    {"GetSerialNumbers", "serial", Text, 0},
    {"GetSerialNumbers", "imei", Text, 0},
    {"GetSerialNumbers", "meid", Text, 0},
    {"UIMGetICCID", "result", N32, 0},
    {"UIMGetICCID", "iccid", Text, 0},
    {"GetManufacturer", "result", N32, 0},
    {"GetManufacturer", "manufacturer", Text, 0},
    {"GetHardwareRevision", "result", N32, 0},
    {"GetHardwareRevision", "revision", Text, 0},
    {"GetModelID", "result", N32, 0},
    {"GetModelID", "model", Text, 0},
    {"GetVoiceNumber", "result", N32, 0},
    {"GetVoiceNumber", "voice", Text, 0},
    {"GetVoiceNumber", "min", Text, 0},
    {"GetFirmwareRevisions", "result", N32, 0},
    {"GetFirmwareRevisions", "firmware", Text, 0},
    {"GetFirmwareRevisions", "boot", Text, 0},
    {"GetFirmwareRevisions", "pri", Text, 0},
    {"GetCompositionInfo", "result", N32, 0},
    {"GetCompositionInfo", "kind", N32, 0},
    {"GetCompositionInfo", "composition", N8, 0},
    {"GetCompositionInfo", "interface", N32, 0},
    {"GetCompositionInfo", "config", N32, 0},
    {"GetFirmwareInfo", "result", N32, 0},
    {"GetFirmwareInfo", "firmwareId", N32, 0},
    {"GetFirmwareInfo", "technology", N32, 0},
    {"GetFirmwareInfo", "carrier", N32, 0},
    {"GetFirmwareInfo", "region", N32, 0},
    {"GetFirmwareInfo", "gps", N32, 0},
    {"GetPower", "result", N32, 0},
    {"GetPower", "mode", N32, 0},
    {"SetPower", "result", N32, 0},
    {"VelGetSignalStrengthInfo", "result", N32, 0},
    {"VelGetSignalStrengthInfo", "cdmaRssi", N8, 0},
    {"VelGetSignalStrengthInfo", "cdmaEcio", N32, 0},
    {"VelGetSignalStrengthInfo", "hdrRssi", N8, 0},
    {"VelGetSignalStrengthInfo", "hdrEcio", N32, 0},
    {"VelGetSignalStrengthInfo", "hdrSinr", N32, 0},
    {"VelGetSignalStrengthInfo", "hdrIo", N32, 0},
    {"VelGetSignalStrengthInfo", "gsmRssi", N8, 0},
    {"VelGetSignalStrengthInfo", "wcdmaRssi", N8, 0},
    {"VelGetSignalStrengthInfo", "wcdmaEcio", N32, 0},
    {"VelGetSignalStrengthInfo", "lteRssi", N8, 0},
    {"VelGetSignalStrengthInfo", "lteRsrq", N8, 0},
    {"VelGetSignalStrengthInfo", "lteRsrp", N32, 0},
    {"VelGetSignalStrengthInfo", "lteSnr", N32, 0},
    {"VelNasGetRssiFtm", "result", N32, kFtmKeys},
    {"VelNasGetRssiFtm", "rssi", N32, kFtmKeys},
    {"VelNasGetAntennaSelection", "result", N32, kBandKeys},
    {"VelNasGetAntennaSelection", "present", N8, 1},
    {"VelNasGetAntennaSelection", "gpiocount", N8, 1},
    {"VelNasGetAntennaSelection", "gpio", N8, 2},
    {"VelNasSetAntennaSelection", "result", N32, 0},
    {"VelNasSetAntennaSelection", "result1", N8, 0},
    {"VelNasSetAntennaSelection", "result2", N8, 0},
    {"SarAccessBegin", "result", N32, 0},
    {"SarAccessEnd", "result", N32, 0},
    {"GetSarBackoff", "result", N32, kSarKeys},
    {"GetSarBackoff", "backoff", N32, kSarKeys},
    {"SetSarBackoff", "result", N32, kSarKeys},
    {"VelUIMChangePin", "result", N32, 0},
    {"VelUIMChangePin", "pin", Text, 0},
    {"VelUIMChangePin", "attempts", N8, 0},
    {"VelUIMChangePin", "block", N8, 0},
    {"UIMChangePin", "result", N32, 0},
    {"UIMChangePin", "verifyLeft", N32, 0},
    {"UIMChangePin", "unblockLeft", N32, 0},
    {"VelSetUsbCompExt", "result", N32, 0},
    {"ResetDevice", "result", N32, 0},
    {"VelGetCrashInfo", "result", N32, 0},
    {"VelGetCrashInfo", "present", N8, 0},
    {"VelGetCrashInfo", "count", N32, 0},
    {"VelGetCrashInfo", "number", N32, 1},
    {"VelGetCrashInfo", "text", Text, 1},
};

}  // namespace

const ScenarioSchema& SimulatedModemSchema() {
    static const ScenarioSchema schema{std::span<const FieldSchema>(kFields)};
    return schema;
}

}  // namespace wexal::sim
