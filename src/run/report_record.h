// What a run's report holds, as values instead of lines. The operations that
// write report lines note their values here as well, whichever form (text or
// XML) they write, and the JSON report is written from it at the run's end.
// It holds what the XML document holds, plus what only the text form reads
// (the connection and the firmware revisions), each only when it was read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wexal::run {

class Timestamp;

// A time as the report lines show it: the calendar time and its local fields.
struct ReportTime {
    int64_t calendarTime = 0;
    // A failed local-time conversion leaves 0 in the date and -1 in the time
    // fields, as the lines print them.
    int32_t year = 0, month = 0, day = 0, hour = -1, minute = -1, second = -1;

    static ReportTime From(const Timestamp& time);
};

// One modem read of a string; the value only when the read succeeded.
struct StringRead {
    uint32_t errorCode = 0;  // 0: the read succeeded
    std::wstring value;
};

struct ComputerRecord {
    std::wstring manufacturer;  // "Not set" when the host could not say
    std::wstring model;
};

struct DeviceConfigurationRecord {
    std::optional<std::wstring> modelId;  // printed whatever GetModelID gave
    std::optional<std::wstring> manufacturer;
    std::optional<std::wstring> voiceNumber;
    std::optional<std::wstring> hardwareRevision;
    // Text form only: "PCIe" or "USB <n>.0", and the USB composition number.
    std::optional<std::wstring> connectionType;
    std::optional<uint32_t> usbComposition;
    std::optional<std::wstring> firmwareVersion;
    std::optional<std::wstring> bootVersion;
    std::optional<std::wstring> priVersion;
    // GetFirmwareInfo; the five values count only when it succeeded.
    uint32_t firmwareInfoCode = 0;
    uint32_t firmwareId = 0;
    uint32_t technology = 0;
    uint32_t carrierId = 0;
    uint32_t region = 0;
    uint32_t gpsCapability = 0;
};

// One "-rs" sample. A technology has a reading when its RSSI is not 0.
struct SignalSample {
    uint32_t errorCode = 0;
    std::optional<ReportTime> time;  // with "-ts"
    int32_t lteRssi = 0, lteRsrp = 0, lteRsrq = 0, lteSnr = 0;
    int32_t gsmRssi = 0;
    int32_t wcdmaRssi = 0, wcdmaEcio = 0;
    int32_t cdmaRssi = 0, cdmaEcio = 0;
    int32_t hdrRssi = 0, hdrEcio = 0, hdrSinr = 0, hdrIo = 0;
};

struct SignalSamplingRecord {
    int32_t requestedSamples = 0;
    std::vector<SignalSample> samples;
};

struct FtmMeasurement {
    uint8_t antenna = 0;
    uint8_t mode = 0;
    uint16_t band = 0;
    int32_t channel = 0;
    uint8_t bandwidth = 0;
    uint32_t errorCode = 0;  // VelNasGetRssiFtm; the level counts only when 0
    int32_t level = 0;       // whole dBm
    std::optional<bool> passed;  // with a threshold
    std::optional<ReportTime> time;
};

struct FtmSweepRecord {
    bool enteredFtm = false;
    bool leftFtm = false;
    std::optional<int32_t> threshold;  // the limit "-th" gave
    std::vector<FtmMeasurement> measurements;
};

struct ReportRecord {
    std::optional<ReportTime> dateTime;  // "-ts"
    std::optional<ComputerRecord> computer;
    std::optional<DeviceConfigurationRecord> deviceConfiguration;
    std::optional<StringRead> imei;
    std::optional<StringRead> iccid;
    std::optional<SignalSamplingRecord> signalStrength;
    std::optional<FtmSweepRecord> ftmSweep;

    // The section, made empty on first use.
    SignalSamplingRecord& SignalStrength();
    FtmSweepRecord& FtmSweep();

    // A verdict against the threshold that failed.
    bool HasFailedVerdict() const;
    // A modem read, measurement or power-mode switch that failed.
    bool HasFailedOperation() const;
};

}  // namespace wexal::run
