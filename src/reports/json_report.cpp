#include "reports/json_report.h"

#include <cstdio>

#include "common/text/json_text.h"
#include "reports/device_tables.h"
#include "run/report_record.h"

namespace wexal::reports {
namespace {

using text::JsonWriter;

// What the host identity gives when it cannot say.
constexpr const wchar_t* kNotSet = L"Not set";

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void OptionalString(JsonWriter& json, const char* key, const std::optional<std::wstring>& value) {
    json.Key(key);
    if (value) {
        json.String(*value);
    } else {
        json.Null();
    }
}

void OptionalTime(JsonWriter& json, const std::optional<run::ReportTime>& time) {
    json.Key("dateTime");
    const std::string text = time ? JsonDateTime(*time) : std::string();
    if (text.empty()) {
        json.Null();
    } else {
        json.Literal("\"" + text + "\"");
    }
}

void Result(JsonWriter& json, uint32_t errorCode) {
    json.Key("result");
    json.Literal(errorCode == 0 ? "\"ok\"" : "\"failed\"");
    json.Key("errorCode");
    if (errorCode == 0) {
        json.Null();
    } else {
        json.Int(static_cast<int32_t>(errorCode));
    }
}

// The host's "Not set" is a value it could not have.
std::optional<std::wstring> HostValue(const std::wstring& value) {
    if (value == kNotSet) return std::nullopt;
    return value;
}

void Computer(JsonWriter& json, const run::ReportRecord& record) {
    json.Key("computer");
    if (!record.computer) return json.Null();
    json.BeginObject();
    OptionalString(json, "manufacturer", HostValue(record.computer->manufacturer));
    OptionalString(json, "model", HostValue(record.computer->model));
    json.EndObject();
}

void StringReadSection(JsonWriter& json, const char* key, const std::optional<run::StringRead>& read) {
    json.Key(key);
    if (!read) return json.Null();
    json.BeginObject();
    Result(json, read->errorCode);
    json.Key("value");
    if (read->errorCode == 0) {
        json.String(read->value);
    } else {
        json.Null();
    }
    json.EndObject();
}

void OptionalNumber(JsonWriter& json, const char* key, bool present, int64_t value) {
    json.Key(key);
    if (present) {
        json.Int(value);
    } else {
        json.Null();
    }
}

void DeviceConfiguration(JsonWriter& json, const run::ReportRecord& record) {
    json.Key("deviceConfiguration");
    if (!record.deviceConfiguration) return json.Null();
    const run::DeviceConfigurationRecord& c = *record.deviceConfiguration;
    const bool info = c.firmwareInfoCode == 0;
    json.BeginObject();
    Result(json, c.firmwareInfoCode);
    OptionalString(json, "modelId", c.modelId);
    OptionalString(json, "manufacturer", c.manufacturer);
    OptionalString(json, "voiceNumber", c.voiceNumber);
    OptionalString(json, "hardwareRevision", c.hardwareRevision);
    OptionalString(json, "connectionType", c.connectionType);
    OptionalNumber(json, "usbComposition", c.usbComposition.has_value(), c.usbComposition.value_or(0));
    OptionalString(json, "firmwareVersion", c.firmwareVersion);
    OptionalString(json, "bootVersion", c.bootVersion);
    OptionalString(json, "priVersion", c.priVersion);
    // Row 0 of the carrier table names every ID that no other row holds.
    const bool namedCarrier = info && CarrierName(c.carrierId) != CarrierNames[0].name;
    OptionalString(json, "carrier",
                   namedCarrier ? std::optional<std::wstring>(CarrierName(c.carrierId)) : std::nullopt);
    OptionalNumber(json, "carrierId", info, c.carrierId);
    OptionalNumber(json, "firmwareId", info, c.firmwareId);
    json.Key("gpsCapability");
    if (info) {
        json.Bool(c.gpsCapability != 0);
    } else {
        json.Null();
    }
    OptionalNumber(json, "region", info, c.region);
    // Only CDMA, UMTS and LTE name a technology; "" and "Unknown" do not.
    const bool namedTechnology = info && c.technology >= 1 && c.technology <= 3;
    OptionalString(json, "technology",
                   namedTechnology ? std::optional<std::wstring>(TechnologyName(c.technology)) : std::nullopt);
    OptionalNumber(json, "technologyId", info, c.technology);
    json.EndObject();
}

void Technology(JsonWriter& json, const char* key, int32_t rssi,
                std::initializer_list<std::pair<const char*, int32_t>> values) {
    json.Key(key);
    if (rssi == 0) return json.Null();
    json.BeginObject();
    json.Key("rssi");
    json.Int(rssi);
    for (const auto& [name, value] : values) {
        json.Key(name);
        json.Int(value);
    }
    json.EndObject();
}

void Sample(JsonWriter& json, const run::SignalSample& s) {
    json.BeginObject();
    Result(json, s.errorCode);
    OptionalTime(json, s.time);
    Technology(json, "lte", s.lteRssi, {{"rsrp", s.lteRsrp}, {"rsrq", s.lteRsrq}, {"snr", s.lteSnr}});
    Technology(json, "gsm", s.gsmRssi, {});
    Technology(json, "wcdma", s.wcdmaRssi, {{"ecio", s.wcdmaEcio}});
    Technology(json, "cdma", s.cdmaRssi, {{"ecio", s.cdmaEcio}});
    Technology(json, "hdr", s.hdrRssi, {{"ecio", s.hdrEcio}, {"sinr", s.hdrSinr}, {"io", s.hdrIo}});
    json.EndObject();
}

void SignalStrength(JsonWriter& json, const run::ReportRecord& record) {
    json.Key("signalStrength");
    if (!record.signalStrength) return json.Null();
    json.BeginObject();
    json.Key("requestedSamples");
    json.Int(record.signalStrength->requestedSamples);
    json.Key("samples");
    json.BeginArray();
    for (const run::SignalSample& sample : record.signalStrength->samples) Sample(json, sample);
    json.EndArray();
    json.EndObject();
}

void Measurement(JsonWriter& json, const run::FtmMeasurement& m) {
    json.BeginObject();
    json.Key("antenna");
    json.Int(m.antenna);
    json.Key("mode");
    json.Int(m.mode);
    json.Key("band");
    json.Int(m.band);
    json.Key("channel");
    json.Int(m.channel);
    json.Key("bandwidth");
    json.Int(m.bandwidth);
    Result(json, m.errorCode);
    OptionalNumber(json, "levelDbm", m.errorCode == 0, m.level);
    json.Key("verdict");
    if (m.errorCode == 0 && m.passed) {
        json.Literal(*m.passed ? "\"pass\"" : "\"fail\"");
    } else {
        json.Null();
    }
    OptionalTime(json, m.time);
    json.EndObject();
}

void FtmSweep(JsonWriter& json, const run::ReportRecord& record) {
    json.Key("ftmSweep");
    if (!record.ftmSweep) return json.Null();
    const run::FtmSweepRecord& sweep = *record.ftmSweep;
    json.BeginObject();
    json.Key("enteredFtm");
    json.Bool(sweep.enteredFtm);
    json.Key("leftFtm");
    json.Bool(sweep.leftFtm);
    OptionalNumber(json, "thresholdDbm", sweep.threshold.has_value(), sweep.threshold.value_or(0));
    json.Key("measurements");
    json.BeginArray();
    for (const run::FtmMeasurement& m : sweep.measurements) Measurement(json, m);
    json.EndArray();
    json.EndObject();
}

}  // namespace

std::string JsonDateTime(const run::ReportTime& t) {
    // The conversion failed, or gave a year ISO 8601 has no plain form for.
    if (t.year < 1 || t.year > 9999 || t.month < 1 || t.day < 1 || t.hour < 0 || t.minute < 0 || t.second < 0) {
        return std::string();
    }
    // A leap second (60) counts as the minute's end for the offset only.
    const int64_t localAsUtc = DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 +
                               (t.second > 59 ? 59 : t.second);
    const int64_t offsetSeconds = localAsUtc - t.calendarTime;
    const int64_t offsetMinutes =
        (offsetSeconds >= 0 ? offsetSeconds + 30 : offsetSeconds - 30) / 60;  // to the nearest minute
    const int64_t absolute = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    if (absolute >= 24 * 60) return std::string();  // no zone is that far off: the fields are not this time
    // Room for the widest text any field values give (a real clock's take 25
    // characters), so that none is ever cut short.
    char text[72];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second, offsetMinutes < 0 ? '-' : '+', static_cast<int>(absolute / 60),
                  static_cast<int>(absolute % 60));
    return text;
}

std::string JsonReport(const run::ReportRecord& record, const JsonReportSource& source) {
    JsonWriter json;
    json.BeginObject();
    json.Key("report");
    json.Literal("\"wexal\"");
    json.Key("formatVersion");
    json.Int(kJsonReportFormatVersion);
    json.Key("tool");
    json.BeginObject();
    json.Key("name");
    json.Literal("\"WEXAL\"");
    json.Key("version");
    json.String(source.toolVersion);
    json.Key("target");
    json.String(source.target);
    json.EndObject();
    OptionalString(json, "modemLibrary", source.modemLibrary);
    OptionalTime(json, record.dateTime);
    Computer(json, record);
    DeviceConfiguration(json, record);
    StringReadSection(json, "imei", record.imei);
    StringReadSection(json, "iccid", record.iccid);
    SignalStrength(json, record);
    FtmSweep(json, record);
    json.EndObject();
    return json.Finish();
}

}  // namespace wexal::reports
