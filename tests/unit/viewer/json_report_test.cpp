// The JSON report read into what the page shows: the same Report the XML
// of the run gives, the sweep with its own threshold, and the faults named
// with their lines.
#include <gtest/gtest.h>

#include <string>

#include "viewer/json_report.h"

namespace wexal::viewer {
namespace {

// One run's report as the tool writes it: -conf -im -ic -ts -rs 3 and a sweep with -th -60.
const std::string kReport = R"({
  "report": "wexal",
  "formatVersion": 1,
  "tool": {"name": "WEXAL", "version": "1.0.0", "target": "linux-x86_64"},
  "modemLibrary": "libwexal-simmodem.so",
  "dateTime": "2026-12-31T09:07:03+01:00",
  "computer": {"manufacturer": "Contoso", "model": null},
  "deviceConfiguration": {"result": "ok", "errorCode": null, "modelId": "QW7411", "manufacturer": "Quillmoor",
    "voiceNumber": null, "hardwareRevision": "1.0", "connectionType": null, "usbComposition": null,
    "firmwareVersion": null, "bootVersion": null, "priVersion": null, "carrier": null, "carrierId": 119,
    "firmwareId": 1, "gpsCapability": false, "region": 1, "technology": "LTE", "technologyId": 3},
  "imei": {"result": "ok", "errorCode": null, "value": "359072061234567"},
  "iccid": {"result": "failed", "errorCode": 7, "value": null},
  "signalStrength": {"requestedSamples": 3, "samples": [
    {"result": "ok", "errorCode": null, "dateTime": "2026-12-31T09:07:03+01:00",
     "lte": {"rssi": -62, "rsrp": -93, "rsrq": -9, "snr": 120}, "gsm": {"rssi": -75}, "wcdma": null, "cdma": null, "hdr": null},
    {"result": "failed", "errorCode": 5, "dateTime": null, "lte": null, "gsm": null, "wcdma": null, "cdma": null, "hdr": null},
    {"result": "ok", "errorCode": null, "dateTime": "2026-12-31T09:07:05+01:00",
     "lte": null, "gsm": null, "wcdma": null, "cdma": null, "hdr": {"rssi": -81, "ecio": -5, "sinr": 7, "io": -70}}
  ]},
  "ftmSweep": {"enteredFtm": true, "leftFtm": false, "thresholdDbm": -60, "measurements": [
    {"antenna": 0, "mode": 3, "band": 2, "channel": 850, "bandwidth": 4, "result": "ok", "errorCode": null,
     "levelDbm": -65, "verdict": "pass", "dateTime": null},
    {"antenna": 1, "mode": 3, "band": 2, "channel": 850, "bandwidth": 4, "result": "failed", "errorCode": 5,
     "levelDbm": null, "verdict": null, "dateTime": null}
  ]}
}
)";

// A null in the JSON leaves the matching field empty, as with the computer's model and the voice
// number, so the page can tell a value that was not given from one that is an empty text.
TEST(JsonReport, ReadsTheIdentityBlock) {
    const Report report = ReadJsonReport("r.json", kReport);
    ASSERT_FALSE(report.problem) << report.problem->message;
    EXPECT_TRUE(report.recognised);
    EXPECT_EQ(report.format, "JSON");
    const Identity& id = report.identity;
    EXPECT_EQ(id.time->text, "2026-12-31T09:07:03+01:00");
    EXPECT_EQ(id.computerManufacturer->text, "Contoso");
    EXPECT_FALSE(id.computerModel);
    EXPECT_EQ(id.modemModel->text, "QW7411");
    // The carrier's name is null in the report while carrierId is 119, so the text is built from
    // the ID.
    EXPECT_EQ(id.carrier->text, "unknown (ID 119)");
    EXPECT_EQ(id.technology->text, "LTE");
    // False is an answer and not a gap: the field is set and reads No, unlike the fields left
    // empty by a null.
    EXPECT_EQ(id.gps->text, "No");
    EXPECT_FALSE(id.voiceNumber);
    EXPECT_FALSE(id.configurationFailed);
    EXPECT_EQ(id.imei->text, "359072061234567");
    // A failed read still sets the field: failed marks it, and text holds the message with error
    // code 7 in place of the value.
    EXPECT_TRUE(id.iccid->failed);
    EXPECT_EQ(id.iccid->text, "Failed to get ICCID (error code: 7)");
    // Joined from the three members of the tool object: name, version and target.
    EXPECT_EQ(id.writtenBy->text, "WEXAL 1.0.0 (linux-x86_64)");
    EXPECT_EQ(id.modemLibrary->text, "libwexal-simmodem.so");
}

// Sample 1 answers for LTE and GSM, sample 2 fails and sample 3 answers for HDR only. That makes
// three readings from three samples, but not one each: a reading is one technology within one
// sample.
TEST(JsonReport, ReadsSamplesPerTechnologyAndTheFailedOnes) {
    const SignalSampling s = ReadJsonReport("r.json", kReport).signal;
    EXPECT_TRUE(s.present);
    EXPECT_EQ(s.requestedSamples, 3);
    EXPECT_EQ(s.sampleCount, 3);
    // Holds sample numbers, which start at 1, and not indexes: the failed entry is the second in
    // the list.
    EXPECT_EQ(s.failedSamples, std::vector<int>{2});
    ASSERT_EQ(s.readings.size(), 3u);
    EXPECT_EQ(s.readings[0].technology, Technology::kLte);
    // The values keep a fixed order per technology, for LTE RSSI, RSRP, RSRQ and SNR, so index 3
    // is the SNR, taken over as the 120 that the report gives.
    EXPECT_EQ(s.readings[0].values[3], 120);
    EXPECT_EQ(s.readings[1].technology, Technology::kGsm);
    EXPECT_EQ(s.readings[1].sample, 1);
    EXPECT_EQ(s.readings[2].technology, Technology::kHdr);
    EXPECT_EQ(s.readings[2].sample, 3);
    // For HDR the order is RSSI, Ec/Io, SINR and Io, so the same index 3 means Io here.
    EXPECT_EQ(s.readings[2].values[3], -70);
    EXPECT_EQ(s.readings[2].time, "2026-12-31T09:07:05+01:00");
}

TEST(JsonReport, ASweepCarriesItsLevelsVerdictsAndThreshold) {
    const FtmSweep sweep = ReadJsonReport("r.json", kReport).sweep;
    EXPECT_TRUE(sweep.present);
    EXPECT_FALSE(sweep.entryFailed);
    // The report says what succeeded and the struct says what failed, so the sense turns round:
    // leftFtm false becomes exitFailed true, and enteredFtm true becomes entryFailed false.
    EXPECT_TRUE(sweep.exitFailed);
    EXPECT_EQ(sweep.threshold, -60);
    EXPECT_TRUE(sweep.thresholdFromReport);
    ASSERT_EQ(sweep.measurements.size(), 2u);
    // At -65 the level lies below the threshold of -60, which agrees with the pass that the report
    // itself states.
    EXPECT_EQ(sweep.measurements[0].level, -65);
    EXPECT_EQ(sweep.measurements[0].verdict, Verdict::kPass);
    EXPECT_EQ(sweep.measurements[0].channel, 850);
    EXPECT_TRUE(sweep.measurements[1].failed);
    // The null level stays empty and does not become 0, which would pass for a measured level of 0
    // dBm.
    EXPECT_FALSE(sweep.measurements[1].level);
}

TEST(JsonReport, ARunStoppedMidwayKeepsItsSamplesAndSaysWhereItEnds) {
    const std::string cut = kReport.substr(
        0, kReport.find("{\"result\": \"ok\", \"errorCode\": null, \"dateTime\": \"2026-12-31T09:07:05"));
    const Report report = ReadJsonReport("cut.json", cut);
    ASSERT_TRUE(report.problem);
    EXPECT_EQ(report.problem->message,
              "cut.json:18: the file ends where a value should be: the report is not complete");
    EXPECT_TRUE(report.recognised);
    EXPECT_EQ(report.identity.imei->text, "359072061234567");
    // Two of the three requested samples came before the cut. The two readings are both from the
    // first of them, LTE and GSM, since the second one failed.
    EXPECT_EQ(report.signal.sampleCount, 2);
    EXPECT_EQ(report.signal.readings.size(), 2u);
    EXPECT_FALSE(report.sweep.present);
}

struct FaultCase {
    const char* name;
    std::string document;
    std::string message;  // the whole message
    // Whether the text showed itself to be a WEXAL report in a format that can be read. It stays
    // true when a fault turns up further on, so what was read up to there can still be shown.
    bool recognised;
};

class JsonReportFaults : public ::testing::TestWithParam<FaultCase> {};

// The message is compared whole, so the file name, the line and the wording all count, and a
// changed wording in the reader needs a change in the table.
TEST_P(JsonReportFaults, AreNamedWithFileAndLine) {
    const Report report = ReadJsonReport("r.json", GetParam().document);
    ASSERT_TRUE(report.problem);
    EXPECT_EQ(report.problem->message, GetParam().message);
    EXPECT_EQ(report.recognised, GetParam().recognised);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonReportFaults,
    ::testing::Values(
        FaultCase{"CutShort", kReport.substr(0, kReport.find("\"ftmSweep\"")),
                  "r.json:21: the file ends inside an object: the report is not complete", true},
        FaultCase{"Foreign", "{\n  \"name\": \"package.json\"\n}",
                  "r.json:1: not a WEXAL report: JSON without \"report\": \"wexal\"", false},
        FaultCase{"NewerFormat", "{\"report\": \"wexal\",\n \"formatVersion\": 2}",
                  "r.json:2: a report format this wexal-report does not read (it reads formatVersion 1)", false},
        FaultCase{"WrongKind",
                  "{\"report\": \"wexal\", \"formatVersion\": 1,\n \"imei\": {\"result\": \"ok\",\n \"value\": 359}}",
                  "r.json:3: \"value\" is a number, not a string", true},
        FaultCase{"UnknownVerdict",
                  "{\"report\": \"wexal\", \"formatVersion\": 1, \"ftmSweep\": {\"measurements\": [\n"
                  "{\"levelDbm\": -65, \"verdict\": \"maybe\"}]}}",
                  "r.json:2: \"verdict\" is neither \"pass\" nor \"fail\"", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wexal::viewer
