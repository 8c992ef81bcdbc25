// What the page shows of one report file, whatever form it was read from.
// Text is UTF-8, decoded from the file as its writer meant it; the page
// escapes it when it writes it out.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wexal::viewer {

// One value of the identity block; `failed` marks the tool's own failure
// text ("Failed to get IMEI") instead of a value.
struct IdentityValue {
    std::string text;
    bool failed = false;
};

struct Identity {
    std::optional<IdentityValue> time;  // the report's own time ("-ts")
    std::optional<IdentityValue> computerManufacturer;
    std::optional<IdentityValue> computerModel;
    std::optional<IdentityValue> modemModel;
    std::optional<IdentityValue> modemManufacturer;
    std::optional<IdentityValue> firmware;
    std::optional<IdentityValue> firmwareId;
    std::optional<IdentityValue> bootVersion;
    std::optional<IdentityValue> priVersion;
    std::optional<IdentityValue> hardwareRevision;
    std::optional<IdentityValue> voiceNumber;
    std::optional<IdentityValue> carrier;
    std::optional<IdentityValue> technology;
    std::optional<IdentityValue> region;
    std::optional<IdentityValue> gps;
    std::optional<IdentityValue> imei;
    std::optional<IdentityValue> iccid;
    bool configurationFailed = false;
};

// The radio access technologies a signal sample reports, in the order one
// sample lists them.
enum class Technology { kLte, kGsm, kWcdma, kCdma, kHdr };
constexpr size_t kTechnologyCount = 5;
constexpr size_t kMaxQuantities = 4;

struct SignalReading {
    Technology technology = Technology::kLte;
    int sample = 0;  // 1-based number of the sample it belongs to
    std::array<std::optional<int32_t>, kMaxQuantities> values;  // in the technology's quantity order
    std::string time;  // the sample's date-time when the report has one
};

struct SignalSampling {
    bool present = false;
    int sampleCount = 0;  // samples seen, failed ones included
    std::vector<SignalReading> readings;
    std::vector<int> failedSamples;  // numbers of the samples the modem did not answer
};

enum class Verdict { kNone, kPass, kFail };

struct FtmMeasurement {
    int32_t antenna = 0;
    int32_t mode = 0;
    int32_t band = 0;
    int32_t channel = 0;
    int32_t bandwidth = 0;
    std::optional<int32_t> level;  // dBm
    Verdict verdict = Verdict::kNone;
    bool failed = false;  // the modem gave no reading
    std::string time;
};

struct FtmSweep {
    bool present = false;
    bool entryFailed = false;  // the modem did not enter factory test mode
    bool exitFailed = false;   // it did not go back online
    std::optional<int32_t> threshold;
    bool thresholdFromReport = false;  // false: given to wexal-report
    std::vector<FtmMeasurement> measurements;
};

// Why a file could not be read, or where its reading stopped.
struct ReadProblem {
    std::string message;  // the whole message, file name and line included
};

struct Report {
    std::string source;  // the file's name as the user gave it
    std::string format;  // "XML", or empty when unknown
    Identity identity;
    SignalSampling signal;
    FtmSweep sweep;
    std::optional<ReadProblem> problem;
    bool recognised = false;  // the file is a report at all; false: nothing to show
};

}  // namespace wexal::viewer
