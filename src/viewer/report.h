// What the page shows of one report file, whatever form it was read from.
// Text is UTF-8, decoded from the file as its writer meant it; the page
// escapes it when it writes it out.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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
    std::optional<IdentityValue> connection;    // "USB 3.0, composition 6"
    std::optional<IdentityValue> writtenBy;     // the tool that wrote the report
    std::optional<IdentityValue> modemLibrary;  // the modem library that served the run
    bool configurationFailed = false;
};

// The radio access technologies a signal sample reports, in the order one
// sample lists them.
enum class Technology { kLte, kGsm, kWcdma, kCdma, kHdr };
constexpr size_t kTechnologyCount = 5;
constexpr size_t kMaxQuantities = 4;

struct SignalReading {
    Technology technology = Technology::kLte;
    int sample = 0;                                             // 1-based number of the sample it belongs to
    std::array<std::optional<int32_t>, kMaxQuantities> values;  // in the technology's quantity order
    std::string time;                                           // the sample's date-time when the report has one
};

struct SignalSampling {
    bool present = false;
    int sampleCount = 0;                  // samples seen, failed ones included
    std::optional<int> requestedSamples;  // the "-rs" count, when the report says it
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

    // "FILE:LINE: reason", as compilers name a place in a file.
    static ReadProblem At(std::string_view source, int line, std::string_view reason) {
        std::string message(source);
        message += ':';
        message += std::to_string(line);
        message += ": ";
        message += reason;
        return {std::move(message)};
    }
};

struct Report {
    std::string source;  // the file's name as the user gave it
    std::string format;  // "XML", "JSON", or empty when unknown
    Identity identity;
    SignalSampling signal;
    FtmSweep sweep;
    std::optional<ReadProblem> problem;
    bool recognised = false;  // the file is a report at all; false: nothing to show
};

}  // namespace wexal::viewer
