/*
 * Turns the tree that ReadJsonDocument builds into a Report. ReadJsonReport first checks the
 * marker and the format version, then has ReadIdentity, ReadSamples and ReadSweep fill their parts
 * in that order. They fetch fields through small typed getters, which give nothing for an absent
 * or null field and throw Stop for one of the wrong kind. What was filled in before a Stop stays
 * in the report.
 */
#include "viewer/json_report.h"

#include <string>

#include "viewer/json_document.h"
#include "viewer/technologies.h"

namespace wexal::viewer {
namespace {

// The message for a version that does not match spells this number out, so the two must change
// together.
constexpr int64_t kFormatVersion = 1;

using Kind = JsonValue::Kind;

// Carries the line of the offending value up to ReadJsonReport, where it becomes the report's
// problem.
struct Stop {
    int line;
    std::string message;
};

[[noreturn]] void Fail(const JsonValue& value, const std::string& message) { throw Stop{value.line, message}; }

std::string Quoted(std::string_view key) {
    std::string text = "\"";
    text += key;
    text += '"';
    return text;
}

// The member, or null when it is absent or null.
const JsonValue* Field(const JsonValue& object, std::string_view key) {
    // The object must be of kind object to have members; for other kinds the list is empty and
    // each field reads as absent.
    const JsonValue* value = object.Member(key);
    return value == nullptr || value->kind == Kind::kNull ? nullptr : value;
}

// The base of the typed getters. Absent and null pass as no value, and only a value of another
// kind stops the reading: "imei": 5 gives "imei" is a number, not an object.
const JsonValue* Expect(const JsonValue& object, std::string_view key, Kind kind, const char* what) {
    const JsonValue* value = Field(object, key);
    if (value != nullptr && value->kind != kind) {
        Fail(*value, Quoted(key) + " is " + value->KindName() + ", not " + what);
    }
    return value;
}

const JsonValue* Object(const JsonValue& object, std::string_view key) {
    return Expect(object, key, Kind::kObject, "an object");
}

const JsonValue* Array(const JsonValue& object, std::string_view key) {
    return Expect(object, key, Kind::kArray, "an array");
}

std::optional<std::string> String(const JsonValue& object, std::string_view key) {
    const JsonValue* value = Expect(object, key, Kind::kString, "a string");
    if (value == nullptr) return std::nullopt;
    return value->text;
}

// Refuses a number written with a fraction or exponent, even 2.0, because the parser does not mark
// it integral.
std::optional<int64_t> Integer(const JsonValue& object, std::string_view key) {
    const JsonValue* value = Expect(object, key, Kind::kNumber, "a number");
    if (value == nullptr) return std::nullopt;
    if (!value->integral) Fail(*value, Quoted(key) + " is not a whole number");
    return value->integer;
}

std::optional<int32_t> Int32(const JsonValue& object, std::string_view key) {
    const std::optional<int64_t> value = Integer(object, key);
    if (!value) return std::nullopt;
    // Member cannot return null here, since Integer has just found a value under this key.
    if (*value < INT32_MIN || *value > INT32_MAX) Fail(*object.Member(key), Quoted(key) + " is out of range");
    return static_cast<int32_t>(*value);
}

std::optional<bool> Bool(const JsonValue& object, std::string_view key) {
    const JsonValue* value = Expect(object, key, Kind::kBool, "true or false");
    if (value == nullptr) return std::nullopt;
    return value->boolean;
}

// Only the word "failed" counts as failure. A missing result, or any other text, counts as ok; a
// result that is not a string stops the reading.
bool Failed(const JsonValue& object) { return String(object, "result").value_or("ok") == "failed"; }

// Keeps absent apart from empty: an empty string in the report still gives a value.
std::optional<IdentityValue> Text(std::optional<std::string> text) {
    if (!text) return std::nullopt;
    return IdentityValue{std::move(*text)};
}

std::optional<IdentityValue> Number(std::optional<int64_t> number) {
    if (!number) return std::nullopt;
    return IdentityValue{std::to_string(*number)};
}

// {"result", "errorCode", "value"}: the value, or the tool's failure text.
std::optional<IdentityValue> StringRead(const JsonValue& root, std::string_view key, const std::string& failure) {
    const JsonValue* read = Object(root, key);
    if (read == nullptr) return std::nullopt;
    // A failed read gives a value that tells of the failure, unlike an absent one, which gives
    // nothing. With errorCode 3 the text ends in " (error code: 3)"; without a code that part is
    // left out.
    if (Failed(*read)) {
        std::string text = failure;
        if (const std::optional<int64_t> code = Integer(*read, "errorCode"))
            text += " (error code: " + std::to_string(*code) + ")";
        return IdentityValue{text, true};
    }
    return Text(String(*read, "value"));
}

// Fields are filled one after another, so a field of the wrong kind leaves those after it as they
// were.
void ReadIdentity(const JsonValue& root, Identity* identity) {
    if (const JsonValue* tool = Object(root, "tool")) {
        // The parts are joined as "name version (target)", and a missing version or target is left
        // out together with its space or brackets.
        std::string text = String(*tool, "name").value_or("");
        if (const auto version = String(*tool, "version")) text += " " + *version;
        if (const auto target = String(*tool, "target")) text += " (" + *target + ")";
        identity->writtenBy = IdentityValue{text};
    }
    identity->modemLibrary = Text(String(root, "modemLibrary"));
    identity->time = Text(String(root, "dateTime"));
    if (const JsonValue* computer = Object(root, "computer")) {
        identity->computerManufacturer = Text(String(*computer, "manufacturer"));
        identity->computerModel = Text(String(*computer, "model"));
    }
    if (const JsonValue* config = Object(root, "deviceConfiguration")) {
        identity->modemModel = Text(String(*config, "modelId"));
        identity->modemManufacturer = Text(String(*config, "manufacturer"));
        identity->voiceNumber = Text(String(*config, "voiceNumber"));
        identity->hardwareRevision = Text(String(*config, "hardwareRevision"));
        identity->connection = Text(String(*config, "connectionType"));
        // Must run after the connection is set above, because it adds to that text: "USB" with
        // composition 9 becomes "USB, composition 9", and without a connection type only
        // "composition 9" is shown.
        if (const auto composition = Integer(*config, "usbComposition")) {
            identity->connection = IdentityValue{(identity->connection ? identity->connection->text + ", " : "") +
                                                 "composition " + std::to_string(*composition)};
        }
        identity->firmware = Text(String(*config, "firmwareVersion"));
        identity->bootVersion = Text(String(*config, "bootVersion"));
        identity->priVersion = Text(String(*config, "priVersion"));
        identity->firmwareId = Number(Integer(*config, "firmwareId"));
        identity->region = Number(Integer(*config, "region"));
        identity->carrier = Text(String(*config, "carrier"));
        // The number is used only when the report gives no name. It is fetched either way, so a
        // carrierId of the wrong kind is a fault even beside a good carrier.
        if (const auto carrierId = Integer(*config, "carrierId"); carrierId && !identity->carrier) {
            identity->carrier = IdentityValue{"unknown (ID " + std::to_string(*carrierId) + ")"};
        }
        identity->technology = Text(String(*config, "technology"));
        // Same rule as for the carrier: the name wins, and the ID stands in when there is none.
        if (const auto technologyId = Integer(*config, "technologyId"); technologyId && !identity->technology) {
            identity->technology = IdentityValue{"unknown (ID " + std::to_string(*technologyId) + ")"};
        }
        // An absent field sets nothing, which is not the same as "No".
        if (const auto gps = Bool(*config, "gpsCapability")) identity->gps = IdentityValue{*gps ? "Yes" : "No"};
        // The fields above are read even when the result is "failed", so whatever the block still
        // holds is kept beside the mark.
        identity->configurationFailed = Failed(*config);
    }
    identity->imei = StringRead(root, "imei", "Failed to get IMEI");
    identity->iccid = StringRead(root, "iccid", "Failed to get ICCID");
}

// The JSON keys of each technology's quantities, in the order the page keeps.
constexpr std::array<std::array<std::string_view, kMaxQuantities>, kTechnologyCount> kQuantityKeys = {{
    {"rssi", "rsrp", "rsrq", "snr"},
    {"rssi"},
    {"rssi", "ecio"},
    {"rssi", "ecio"},
    {"rssi", "ecio", "sinr", "io"},
}};
// One index runs through this table, kQuantityKeys and kTechnologies in ReadSamples, so all three
// must keep the same order. A row moved in one alone would file readings under the wrong
// technology.
constexpr std::array<std::string_view, kTechnologyCount> kTechnologyKeys = {"lte", "gsm", "wcdma", "cdma", "hdr"};

// Flattens the samples into one list of readings, one for each technology found in a sample. A
// sample with both lte and wcdma gives two readings with the same number and time.
void ReadSamples(const JsonValue& root, SignalSampling* sampling) {
    const JsonValue* block = Object(root, "signalStrength");
    if (block == nullptr) return;
    // Set as soon as the block exists, so a block without samples still differs from no block.
    sampling->present = true;
    if (const auto requested = Int32(*block, "requestedSamples")) sampling->requestedSamples = *requested;
    const JsonValue* samples = Array(*block, "samples");
    if (samples == nullptr) return;
    for (const JsonValue& sample : samples->items) {
        if (sample.kind != Kind::kObject)
            Fail(sample, "a sample is " + std::string(sample.KindName()) + ", not an object");
        // Numbers start at 1 and failed samples use theirs up. With three samples of which the
        // second failed, the count is 3, failedSamples holds 2, and the readings carry 1 and 3.
        const int number = ++sampling->sampleCount;
        if (Failed(sample)) {
            sampling->failedSamples.push_back(number);
            continue;
        }
        const std::string time = String(sample, "dateTime").value_or("");
        for (size_t t = 0; t < kTechnologyCount; ++t) {
            const JsonValue* reading = Object(sample, kTechnologyKeys[t]);
            if (reading == nullptr) continue;
            SignalReading out;
            out.technology = kTechnologies[t].technology;
            out.sample = number;
            out.time = time;
            // The place in values decides which quantity it is. A quantity that is absent or null
            // leaves its place empty without moving the others.
            for (size_t q = 0; q < kTechnologies[t].quantityCount; ++q)
                out.values[q] = Int32(*reading, kQuantityKeys[t][q]);
            sampling->readings.push_back(std::move(out));
        }
    }
}

void ReadSweep(const JsonValue& root, FtmSweep* sweep) {
    const JsonValue* block = Object(root, "ftmSweep");
    if (block == nullptr) return;
    sweep->present = true;
    // Only an explicit false counts as a failure to enter or leave; a missing field is taken as
    // success.
    sweep->entryFailed = !Bool(*block, "enteredFtm").value_or(true);
    sweep->exitFailed = !Bool(*block, "leftFtm").value_or(true);
    sweep->threshold = Int32(*block, "thresholdDbm");
    // Records whether the threshold came from the file, so a value put in later can be told from
    // one the report gave.
    sweep->thresholdFromReport = sweep->threshold.has_value();
    const JsonValue* measurements = Array(*block, "measurements");
    if (measurements == nullptr) return;
    for (const JsonValue& item : measurements->items) {
        if (item.kind != Kind::kObject)
            Fail(item, "a measurement is " + std::string(item.KindName()) + ", not an object");
        // Built apart from the list and added at the end of the loop body, so a wrong field drops
        // this measurement but keeps the ones before it.
        FtmMeasurement m;
        // A missing number in these five fields becomes 0 and can no longer be told from a written
        // 0. The level stays optional instead, as 0 dBm is a real level.
        m.antenna = Int32(item, "antenna").value_or(0);
        m.mode = Int32(item, "mode").value_or(0);
        m.band = Int32(item, "band").value_or(0);
        m.channel = Int32(item, "channel").value_or(0);
        m.bandwidth = Int32(item, "bandwidth").value_or(0);
        // Unlike a failed sample, a failed measurement is read on and kept, so its antenna, band
        // and channel are still known.
        m.failed = Failed(item);
        m.level = Int32(item, "levelDbm");
        if (const auto verdict = String(item, "verdict")) {
            if (*verdict == "pass") {
                m.verdict = Verdict::kPass;
            } else if (*verdict == "fail") {
                m.verdict = Verdict::kFail;
            } else {
                // The match is exact, so "PASS" ends up here too. Member finds the value because
                // String has just read it.
                Fail(*item.Member("verdict"), "\"verdict\" is neither \"pass\" nor \"fail\"");
            }
        }
        m.time = String(item, "dateTime").value_or("");
        sweep->measurements.push_back(std::move(m));
    }
}

}  // namespace

// Does not throw for a broken report: faults of the parser and of the fields both end up in
// report.problem, beside whatever could be read.
Report ReadJsonReport(std::string_view source, std::string_view bytes) {
    Report report;
    report.source = std::string(source);
    report.format = "JSON";
    const JsonDocument document = ReadJsonDocument(bytes);
    // Reading goes on after a parser fault, because the tree still holds the values before it.
    if (document.fault) report.problem = ReadProblem::At(source, document.fault->line, document.fault->message);
    if (!document.root) return report;
    const JsonValue& root = *document.root;
    // Without an object at the root there is no member to look for, and the report is turned down
    // like one without the marker.
    const JsonValue* kind = root.kind == Kind::kObject ? root.Member("report") : nullptr;
    if (kind == nullptr || kind->kind != Kind::kString || kind->text != "wexal") {
        // A fault already noted is kept. In a file cut off before its marker, the cut is the cause
        // and the missing marker only follows from it.
        if (!report.problem) {
            report.problem =
                ReadProblem::At(source, root.line, "not a WEXAL report: JSON without \"report\": \"wexal\"");
        }
        return report;
    }
    const JsonValue* version = root.Member("formatVersion");
    // A version written as 1.0 is turned down as well, since it is not integral.
    if (version == nullptr || version->kind != Kind::kNumber || !version->integral ||
        version->integer != kFormatVersion) {
        if (!report.problem) {
            report.problem =
                ReadProblem::At(source, version != nullptr ? version->line : root.line,
                                "a report format this wexal-report does not read (it reads formatVersion 1)");
        }
        return report;
    }
    // Set before the parts are read, so a fault in one of them still leaves a recognised report.
    report.recognised = true;
    // The first Stop ends all three calls: an "imei" of the wrong kind means that neither samples
    // nor sweep are read.
    try {
        ReadIdentity(root, &report.identity);
        ReadSamples(root, &report.signal);
        ReadSweep(root, &report.sweep);
    } catch (const Stop& stop) {
        // A value of the wrong kind before the document's own fault comes first.
        if (!document.fault || document.fault->line >= stop.line) {
            report.problem = ReadProblem::At(source, stop.line, stop.message);
        }
    }
    return report;
}

}  // namespace wexal::viewer
