/*
 * Maps the element tree from ReadXmlDocument onto a Report. ReadXmlReport checks the root's name,
 * then ReadDevice walks its children in document order and hands each known one to the function
 * for that part; names it does not know are passed over. Those functions write straight into the
 * Report, so what was stored before a fault stays. They report a fault by throwing Stop, which
 * ReadXmlReport catches and weighs against a fault of the XML itself.
 */
#include "viewer/xml_report.h"

#include <string>

#include "viewer/number_text.h"
#include "viewer/technologies.h"
#include "viewer/xml_document.h"

namespace wexal::viewer {
namespace {

// The tool's own failure texts inside the document.
constexpr std::string_view kImeiFailure = "Failed to get IMEI";
constexpr std::string_view kIccidFailure = "Failed to get ICCID";
constexpr std::string_view kConfigurationFailure = "Failed to get device configuration";
constexpr std::string_view kFtmEntryFailure = "Failed to set the device to FTM";
constexpr std::string_view kFtmExitFailure = "Failed to take the device out of FTM";
constexpr std::string_view kFtmReadFailure = "Failed to get Signal Strength FTM";

// Carries a fault from any depth of the reading functions to the one catch in ReadXmlReport.
struct Stop {
    int line;
    std::string message;
};

// The line is where the element's start tag begins, even if the bad attribute stands on a later
// one.
[[noreturn]] void Fail(const XmlElement& element, const std::string& message) { throw Stop{element.line, message}; }

// A missing attribute and one that is no number both end the reading; there is no default value.
int32_t NumberAttribute(const XmlElement& element, std::string_view name) {
    const std::string* text = element.Attribute(name);
    if (text == nullptr) Fail(element, "<" + element.name + "> has no " + std::string(name));
    int32_t value = 0;
    if (!ParseInt32(*text, &value)) Fail(element, "<" + element.name + "> " + std::string(name) + " is not a number");
    return value;
}

IdentityValue Value(const XmlElement& element, std::string_view failure = {}) {
    const std::string_view text = Trimmed(element.text);
    // Without the test for an empty failure text, an empty element read with the default argument
    // would compare equal to it and be marked as failed. On a real match the text is kept beside
    // the mark.
    return {std::string(text), !failure.empty() && text == failure};
}

// Looks at direct children only and returns the first of that name, so a repeated element is
// ignored. The pointer aims into the tree and is good as long as the tree is.
const XmlElement* Child(const XmlElement& element, std::string_view name) {
    for (const XmlElement& child : element.children) {
        if (child.name == name) return &child;
    }
    return nullptr;
}

// An element that is absent leaves its field untouched.
void ReadComputer(const XmlElement& element, Identity* identity) {
    if (const XmlElement* child = Child(element, "Manufacturer")) identity->computerManufacturer = Value(*child);
    if (const XmlElement* child = Child(element, "Model")) identity->computerModel = Value(*child);
}

// Fields are found by name, so their order in the file does not matter. FirmwareId also serves as
// the mark of a complete block: a document cut short before it counts as a failed configuration
// too.
void ReadConfiguration(const XmlElement& element, Identity* identity) {
    struct Field {
        std::string_view name;
        // A pointer to a member of Identity, which lets one loop fill nine different fields: the
        // "Carrier" row makes identity->*field.slot mean identity->carrier.
        std::optional<IdentityValue> Identity::*slot;
    };
    static constexpr Field kFields[] = {
        {"ModelID", &Identity::modemModel},      {"Manufacturer", &Identity::modemManufacturer},
        {"VoiceNumber", &Identity::voiceNumber}, {"HardwareRevision", &Identity::hardwareRevision},
        {"Carrier", &Identity::carrier},         {"FirmwareId", &Identity::firmwareId},
        {"GPSCapability", &Identity::gps},       {"Region", &Identity::region},
        {"Technology", &Identity::technology},
    };
    for (const Field& field : kFields) {
        if (const XmlElement* child = Child(element, field.name)) identity->*field.slot = Value(*child);
    }
    // The firmware information closes the block; without it the modem's
    // read failed (the console says so, the file keeps what came before).
    identity->configurationFailed =
        Trimmed(element.text) == kConfigurationFailure || Child(element, "FirmwareId") == nullptr;
}

// A sample lists its technologies in a fixed order, each at most once, so a
// technology that does not come later than the one before starts the next
// sample; so does another date-time.
class SampleCounter {
public:
    explicit SampleCounter(SignalSampling* sampling) : sampling_(sampling) {}

    // Returns the number of the sample the reading belongs to, counted from 1. With one date-time
    // throughout, orders 0, 2, 0 give samples 1, 1, 2, and a repeated order also starts a new
    // sample. This rests on the Technology values rising in the order in which a sample lists
    // them.
    int Place(Technology technology, const std::string& time) {
        const int order = static_cast<int>(technology);
        if (!open_ || order <= lastOrder_ || time != time_) {
            ++sampling_->sampleCount;
            open_ = true;
            time_ = time;
        }
        lastOrder_ = order;
        return sampling_->sampleCount;
    }

    void Failed() {
        // A failure takes a number of its own. After readings in sample 1 a failure becomes sample
        // 2, and clearing open_ makes the next reading start sample 3 whatever its technology or
        // time.
        sampling_->failedSamples.push_back(++sampling_->sampleCount);
        open_ = false;
    }

private:
    SignalSampling* sampling_;
    bool open_ = false;
    int lastOrder_ = -1;
    std::string time_;
};

void ReadSample(const XmlElement& element, SampleCounter* counter, SignalSampling* sampling) {
    for (const TechnologyInfo& info : kTechnologies) {
        // The attribute of a technology's first quantity identifies it, and the first match in the
        // table wins. From then on its other quantities are required as well.
        if (element.Attribute(info.quantities[0].xmlAttribute) == nullptr) continue;
        SignalReading reading;
        reading.technology = info.technology;
        if (const std::string* time = element.Attribute("DateTime")) reading.time = *time;
        for (size_t i = 0; i < info.quantityCount; ++i) {
            reading.values[i] = NumberAttribute(element, info.quantities[i].xmlAttribute);
        }
        // Placed only after the numbers are read, so a reading that throws neither opens a sample
        // nor leaves an entry behind.
        reading.sample = counter->Place(info.technology, reading.time);
        sampling->readings.push_back(std::move(reading));
        return;
    }
    Fail(element, "<SS> holds no reading of a known technology");
}

void ReadSamples(const XmlElement& element, SignalSampling* sampling) {
    // Set before any child is read, so an element without samples still differs from one that is
    // absent.
    sampling->present = true;
    // The counter is new for each element, but the count lives in the sampling. A second such
    // element therefore continues the numbering and begins with a new sample.
    SampleCounter counter(sampling);
    for (const XmlElement& child : element.children) {
        if (child.name == "SS") {
            ReadSample(child, &counter, sampling);
        } else if (child.name == "SignalStrength") {
            counter.Failed();
        }
    }
}

// "Pass", "Fail", a level, or the failure text.
void ReadFtmValue(const XmlElement& element, std::string_view text, FtmMeasurement* measurement) {
    // The words are compared whole and with their case. ParseInt32 writes to this local, so the
    // measurement gets a level only when the text is a number.
    int32_t level = 0;
    if (text == "Pass") {
        measurement->verdict = Verdict::kPass;
    } else if (text == "Fail") {
        measurement->verdict = Verdict::kFail;
    } else if (ParseInt32(text, &level)) {
        measurement->level = level;
    } else if (text == kFtmReadFailure) {
        measurement->failed = true;
    } else {
        Fail(element, "<" + element.name + "> holds neither a level nor a verdict");
    }
}

void ReadFtmMeasurement(const XmlElement& element, FtmSweep* sweep) {
    sweep->present = true;
    // The message that the device did not enter the mode comes in an element of the same name as a
    // measurement; having no attributes is what tells it apart.
    if (element.attributes.empty()) {
        if (Trimmed(element.text) != kFtmEntryFailure) Fail(element, "<SingnalStrengthFTM> names no measurement");
        sweep->entryFailed = true;
        return;
    }
    // Filled as a local and appended at the end, so a fault in one measurement leaves no
    // half-filled entry and keeps the earlier ones. One element gives one measurement, and the
    // sweep grows with each call.
    FtmMeasurement measurement;
    measurement.antenna = NumberAttribute(element, "Antenna");
    measurement.mode = NumberAttribute(element, "Mode");
    measurement.band = NumberAttribute(element, "Band");
    measurement.channel = NumberAttribute(element, "Channel");
    measurement.bandwidth = NumberAttribute(element, "Bandwidth");
    // With the date-time the value moves into an <SS/> of its own.
    if (const XmlElement* dated = Child(element, "SS")) {
        const std::string* value = dated->Attribute("SignalStrength");
        if (value == nullptr) Fail(*dated, "<SS> has no SignalStrength");
        ReadFtmValue(*dated, *value, &measurement);
        if (const std::string* time = dated->Attribute("DateTime")) measurement.time = *time;
    } else {
        ReadFtmValue(element, Trimmed(element.text), &measurement);
    }
    sweep->measurements.push_back(std::move(measurement));
}

// A repeated single value such as IMEI replaces the earlier one, while samples and measurements
// accumulate.
void ReadDevice(const XmlElement& root, Report* report) {
    Identity& identity = report->identity;
    for (const XmlElement& child : root.children) {
        if (child.name == "DataTime") {
            identity.time = Value(child);
        } else if (child.name == "Computer") {
            ReadComputer(child, &identity);
        } else if (child.name == "DeviceConfiguration") {
            ReadConfiguration(child, &identity);
        } else if (child.name == "IMEI") {
            identity.imei = Value(child, kImeiFailure);
        } else if (child.name == "ICCID") {
            identity.iccid = Value(child, kIccidFailure);
        } else if (child.name == "SingnalStrengths") {
            ReadSamples(child, &report->signal);
        } else if (child.name == "SingnalStrengthFTM") {
            ReadFtmMeasurement(child, &report->sweep);
        }
    }
    // This message stands in the root's own character data, which is one string joined from the
    // pieces between its children, so it is searched for and not compared whole.
    if (root.text.find(kFtmExitFailure) != std::string::npos) report->sweep.exitFailed = true;
}

}  // namespace

Report ReadXmlReport(std::string_view source, std::string_view bytes) {
    Report report;
    report.source = std::string(source);
    report.format = "XML";
    XmlDocument document = ReadXmlDocument(bytes);
    // Judged ahead of the document's fault, so a foreign file that is also broken is reported as
    // no report, with recognised left unset.
    if (document.root && document.root->name != "WWANDevice") {
        report.problem = ReadProblem::At(
            source, document.root->line,
            "not a WEXAL report: its element is <" + document.root->name + ">, a report's is <WWANDevice>");
        return report;
    }
    // No return here: the tree read up to the fault is still worth mapping.
    if (document.fault) {
        report.problem = ReadProblem::At(source, document.fault->line, document.fault->message);
    }
    // A missing root always comes with a fault, since the reader can finish without one only by
    // closing the root; the problem is thus already set.
    if (!document.root) return report;
    report.recognised = true;
    try {
        ReadDevice(*document.root, &report);
    } catch (const Stop& stop) {
        // The element's own fault comes first in the document only when the
        // document's fault lies further on.
        if (!document.fault || document.fault->line >= stop.line) {
            report.problem = ReadProblem::At(source, stop.line, stop.message);
        }
    }
    return report;
}

}  // namespace wexal::viewer
