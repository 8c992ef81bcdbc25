// The JSON report: string literals, time stamps, and the document written
// from what the report operations noted.
#include <gtest/gtest.h>

#include <string>

#include "common/text/json_text.h"
#include "common/text/narrow_decoding.h"
#include "device_report_bench.h"
#include "reports/json_report.h"
#include "run/report_record.h"

namespace wexal::reports {
namespace {

using testing::DeviceReportBench;

// text is wide and json is the expected UTF-8, with the surrounding quotes included.
struct StringCase {
    const char* name;
    std::wstring text;
    std::string json;
};

class JsonStrings : public ::testing::TestWithParam<StringCase> {};

TEST_P(JsonStrings, KeepEveryCharacter) { EXPECT_EQ(text::JsonString(GetParam().text), GetParam().json); }

// The explicit lengths keep characters a plain literal would lose: the Nul row would otherwise end
// after its first letter. A slash stays as it is, while U+2028 and U+2029 are escaped although
// JSON allows them raw. The astral character is one wchar_t on Linux and a surrogate pair on
// Windows, and both must give the same four bytes. Half a pair alone has no UTF-8 form and becomes
// U+FFFD, the bytes EF BF BD.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonStrings,
    ::testing::Values(StringCase{"Plain", L"QW7411", "\"QW7411\""},
                      StringCase{"Reserved", L"a\"b\\c/d", "\"a\\\"b\\\\c/d\""},
                      StringCase{"ShortEscapes", L"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
                      StringCase{"OtherControls", std::wstring(L"\x01\x1b[31m\x1f\x7f", 8),
                                 "\"\\u0001\\u001b[31m\\u001f\\u007f\""},
                      StringCase{"Nul", std::wstring(L"a\0b", 3), "\"a\\u0000b\""},
                      StringCase{"Latin1", L"\u00ae\u00e9\u00ff", "\"\xc2\xae\xc3\xa9\xc3\xbf\""},
                      StringCase{"Bmp", L"\u20ac\u4e2d", "\"\xe2\x82\xac\xe4\xb8\xad\""},
                      StringCase{"LineSeparators", L"\u2028\u2029", "\"\\u2028\\u2029\""},
                      StringCase{"AstralPlane", L"\U0001F4F6", "\"\xf0\x9f\x93\xb6\""},
                      StringCase{"LoneSurrogate", std::wstring(1, static_cast<wchar_t>(0xDC80)), "\"\xef\xbf\xbd\""},
                      StringCase{"Empty", L"", "\"\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonStrings, EveryModemByteComesThroughAsItsOwnCharacter) {
    // Without a code page each byte decodes to the character of its value,
    // as the XML report reads it; every one must survive as its own UTF-8.
    std::string bytes;
    // The counter is an int because an 8-bit one could never reach 256 and the loop would not end.
    // Zero is left out here; the Nul row above covers it.
    for (int b = 1; b < 256; ++b) bytes.push_back(static_cast<char>(b));
    // Decoding depends on a process-wide code page setting. InstalledUtf8CodePage resets it in its
    // destructor, so a test that used one earlier in the same run doesn't disturb this one.
    const std::string json = text::JsonString(text::DecodeNarrow(bytes));
    std::string expected = "\"";
    for (int b = 1; b < 256; ++b) {
        if (b == '"') {
            expected += "\\\"";
        } else if (b == '\\') {
            expected += "\\\\";
        } else if (b < 0x20 || b == 0x7F) {
            // Borrows the writer's own escape for a control character and strips both quotes:
            // substr drops the opening one, pop_back the closing one. This branch therefore checks
            // that the character has its place in the sequence; the spelling of the escapes is
            // pinned by the table above.
            expected += text::JsonString(std::wstring(1, static_cast<wchar_t>(b))).substr(1, std::string::npos);
            expected.pop_back();
        } else if (b < 0x80) {
            expected.push_back(static_cast<char>(b));
        } else {
            // Values from 0x80 to 0xFF take two UTF-8 bytes, the top two bits in the first and the
            // low six in the second. For 0xE9 that is 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
            expected.push_back(static_cast<char>(0xC0 | (b >> 6)));
            expected.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    expected += "\"";
    EXPECT_EQ(json, expected);
}

// A moment in seconds since 1970 together with the local calendar fields made from it, and the
// stamp they should give. An empty iso means that no stamp can be formed.
struct TimeCase {
    const char* name;
    run::ReportTime time;
    std::string iso;
};

class JsonTimes : public ::testing::TestWithParam<TimeCase> {};

// The time carries no offset of its own, so it has to come from the distance between the local
// fields and the UTC moment. Fields of 03:37:03 against 09:07:03 UTC give -05:30, and 23:07:03 on
// the day before gives -10:00. Fields four days ahead fit no time zone, so the result is empty, as
// it is for the fields of a failed conversion. In the leap second row the fields are one second
// past the moment, and the offset must still come out as +00:00.
TEST_P(JsonTimes, ShowLocalTimeWithItsOffset) { EXPECT_EQ(JsonDateTime(GetParam().time), GetParam().iso); }

// 1709629623 is 2024-03-05 09:07:03 UTC.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonTimes,
    ::testing::Values(TimeCase{"Utc", {1709629623, 2024, 3, 5, 9, 7, 3}, "2024-03-05T09:07:03+00:00"},
                      TimeCase{"East", {1709629623, 2024, 3, 5, 10, 7, 3}, "2024-03-05T10:07:03+01:00"},
                      TimeCase{"HalfHourWest", {1709629623, 2024, 3, 5, 3, 37, 3}, "2024-03-05T03:37:03-05:30"},
                      TimeCase{"DayBefore", {1709629623, 2024, 3, 4, 23, 7, 3}, "2024-03-04T23:07:03-10:00"},
                      TimeCase{"LeapSecond", {1483228799, 2016, 12, 31, 23, 59, 60}, "2016-12-31T23:59:60+00:00"},
                      TimeCase{"FailedConversion", {1709629623, 0, 0, 0, -1, -1, -1}, ""},
                      TimeCase{"FieldsOfAnotherTime", {1709629623, 2024, 3, 9, 9, 7, 3}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The last member is the path of the loaded modem library and ends up under modemLibrary; the next
// test passes nullopt there and gets null.
const JsonReportSource kSource{L"1.2.3", L"linux-x86_64", L"/opt/modem/libGobiApi.so"};

// Every top-level key is written even for an empty record, so a reader can tell a section that was
// not run from one missing in the format. The text is compared whole, which also fixes key order,
// indentation and CRLF line ends.
TEST(JsonReport, ASectionTheRunDidNotReachIsNull) {
    const run::ReportRecord nothing;
    EXPECT_EQ(JsonReport(nothing, {L"1.2.3", L"windows-x86", std::nullopt}),
              "{\r\n"
              "  \"report\": \"wexal\",\r\n"
              "  \"formatVersion\": 1,\r\n"
              "  \"tool\": {\r\n"
              "    \"name\": \"WEXAL\",\r\n"
              "    \"version\": \"1.2.3\",\r\n"
              "    \"target\": \"windows-x86\"\r\n"
              "  },\r\n"
              "  \"modemLibrary\": null,\r\n"
              "  \"dateTime\": null,\r\n"
              "  \"computer\": null,\r\n"
              "  \"deviceConfiguration\": null,\r\n"
              "  \"imei\": null,\r\n"
              "  \"iccid\": null,\r\n"
              "  \"signalStrength\": null,\r\n"
              "  \"ftmSweep\": null\r\n"
              "}\r\n");
}

TEST(JsonReport, SamplesAndMeasurementsAreTypedValues) {
    run::ReportRecord record;
    record.dateTime = run::ReportTime{1709629623, 2024, 3, 5, 9, 7, 3};
    // The accessor hands out a reference into the record, so what is set through it below reaches
    // the JSON. Asking for the section also brings it into being: in the untouched record above it
    // is null.
    run::SignalSamplingRecord& sampling = record.SignalStrength();
    // Three samples are asked for and two are added, so the expected 3 shows that the number is
    // the request and not the length of the list.
    sampling.requestedSamples = 3;
    run::SignalSample lte;
    lte.time = record.dateTime;
    lte.lteRssi = -61;
    lte.lteRsrp = -80;
    lte.lteRsrq = -9;
    lte.lteSnr = 12;
    // Two radio groups are filled in and the others left alone; gsm, cdma and hdr must then be
    // null instead of objects full of zeros.
    lte.wcdmaRssi = -70;
    lte.wcdmaEcio = -3;
    sampling.samples.push_back(lte);
    run::SignalSample failed;
    // The error code is what turns the sample's result to failed. No time is set either, so its
    // dateTime is null.
    failed.errorCode = 1071;
    sampling.samples.push_back(failed);
    run::FtmSweepRecord& sweep = record.FtmSweep();
    sweep.enteredFtm = sweep.leftFtm = true;
    sweep.threshold = -70;
    run::FtmMeasurement passing;
    passing.antenna = 1;
    passing.mode = 3;
    passing.band = 2;
    passing.channel = 850;
    passing.bandwidth = 4;
    passing.level = -75;
    passing.passed = true;
    sweep.measurements.push_back(passing);
    // The copy keeps the level of -75, yet the JSON must show levelDbm as null: once a measurement
    // has an error code, its level is no longer reported. The verdict is cleared by hand on top of
    // that.
    run::FtmMeasurement lost = passing;
    lost.errorCode = 3;
    lost.passed.reset();
    sweep.measurements.push_back(lost);

    const std::string json = JsonReport(record, kSource);
    EXPECT_NE(json.find("  \"modemLibrary\": \"/opt/modem/libGobiApi.so\",\r\n"
                        "  \"dateTime\": \"2024-03-05T09:07:03+00:00\",\r\n"),
              std::string::npos);
    // The searched text stops inside the second sample, so the groups of a failed sample are not
    // pinned here. Keeping the lines in one string also checks their order and that nothing stands
    // between them.
    EXPECT_NE(json.find("  \"signalStrength\": {\r\n"
                        "    \"requestedSamples\": 3,\r\n"
                        "    \"samples\": [\r\n"
                        "      {\r\n"
                        "        \"result\": \"ok\",\r\n"
                        "        \"errorCode\": null,\r\n"
                        "        \"dateTime\": \"2024-03-05T09:07:03+00:00\",\r\n"
                        "        \"lte\": {\r\n"
                        "          \"rssi\": -61,\r\n"
                        "          \"rsrp\": -80,\r\n"
                        "          \"rsrq\": -9,\r\n"
                        "          \"snr\": 12\r\n"
                        "        },\r\n"
                        "        \"gsm\": null,\r\n"
                        "        \"wcdma\": {\r\n"
                        "          \"rssi\": -70,\r\n"
                        "          \"ecio\": -3\r\n"
                        "        },\r\n"
                        "        \"cdma\": null,\r\n"
                        "        \"hdr\": null\r\n"
                        "      },\r\n"
                        "      {\r\n"
                        "        \"result\": \"failed\",\r\n"
                        "        \"errorCode\": 1071,\r\n"
                        "        \"dateTime\": null,\r\n"),
              std::string::npos)
        << json;
    // Runs through the closing brace of the document, so it also checks that the sweep is the last
    // section and that no comma follows it or its last measurement.
    EXPECT_NE(json.find("  \"ftmSweep\": {\r\n"
                        "    \"enteredFtm\": true,\r\n"
                        "    \"leftFtm\": true,\r\n"
                        "    \"thresholdDbm\": -70,\r\n"
                        "    \"measurements\": [\r\n"
                        "      {\r\n"
                        "        \"antenna\": 1,\r\n"
                        "        \"mode\": 3,\r\n"
                        "        \"band\": 2,\r\n"
                        "        \"channel\": 850,\r\n"
                        "        \"bandwidth\": 4,\r\n"
                        "        \"result\": \"ok\",\r\n"
                        "        \"errorCode\": null,\r\n"
                        "        \"levelDbm\": -75,\r\n"
                        "        \"verdict\": \"pass\",\r\n"
                        "        \"dateTime\": null\r\n"
                        "      },\r\n"
                        "      {\r\n"
                        "        \"antenna\": 1,\r\n"
                        "        \"mode\": 3,\r\n"
                        "        \"band\": 2,\r\n"
                        "        \"channel\": 850,\r\n"
                        "        \"bandwidth\": 4,\r\n"
                        "        \"result\": \"failed\",\r\n"
                        "        \"errorCode\": 3,\r\n"
                        "        \"levelDbm\": null,\r\n"
                        "        \"verdict\": null,\r\n"
                        "        \"dateTime\": null\r\n"
                        "      }\r\n"
                        "    ]\r\n"
                        "  }\r\n"
                        "}\r\n"),
              std::string::npos)
        << json;
}

// Both forms of the device report make the same reads; the record, and so
// the JSON, must not depend on which form wrote the lines, except for what
// only the text form reads.
std::string DeviceJson(bool xml, DeviceReportBench& bench) {
    // Both kinds are held through the base pointer, so the calls below reach the XML versions by
    // virtual dispatch.
    std::unique_ptr<CDeviceConfig> report = xml ? std::make_unique<CDeviceConfigXml>(bench.ports())
                                                : std::make_unique<CDeviceConfig>(bench.ports());
    report->GetComputerManufacturerAndModel(bench.sink);
    report->GetDeviceConfig(bench.sink);
    report->GetImei(bench.sink);
    report->GetIccid(bench.sink);
    // The operations note their results in the sink's record as they write their lines, so the
    // JSON can be made only after they have run. The bench belongs to the caller, who sets the
    // answers before this call and can look at the record afterwards.
    return JsonReport(bench.sink.record(), kSource);
}

// The healthy section is split in two because the five fields between the halves depend on the
// form of the report.
const char kHealthyConfiguration[] =
    "  \"deviceConfiguration\": {\r\n"
    "    \"result\": \"ok\",\r\n"
    "    \"errorCode\": null,\r\n"
    "    \"modelId\": \"QW7411\",\r\n"
    "    \"manufacturer\": \"Quillmoor Wireless, Incorporated\",\r\n"
    "    \"voiceNumber\": \"+15555550123\",\r\n"
    "    \"hardwareRevision\": \"1.0\",\r\n";
// Names stand beside the numbers they were looked up from, such as carrier 4 as AT&T. The
// ampersand is raw here, since XML escaping must not leak into the record. This half runs on
// through the IMEI and ICCID sections, so these are compared for both forms too.
const char kHealthyInfo[] =
    "    \"carrier\": \"AT&T\",\r\n"
    "    \"carrierId\": 4,\r\n"
    "    \"firmwareId\": 1,\r\n"
    "    \"gpsCapability\": true,\r\n"
    "    \"region\": 1,\r\n"
    "    \"technology\": \"LTE\",\r\n"
    "    \"technologyId\": 3\r\n"
    "  },\r\n"
    "  \"imei\": {\r\n"
    "    \"result\": \"ok\",\r\n"
    "    \"errorCode\": null,\r\n"
    "    \"value\": \"359072061234567\"\r\n"
    "  },\r\n"
    "  \"iccid\": {\r\n"
    "    \"result\": \"ok\",\r\n"
    "    \"errorCode\": null,\r\n"
    "    \"value\": \"89014103211118510720\"\r\n"
    "  },\r\n";

TEST(JsonReport, BothFormsNoteTheSameDeviceValues) {
    DeviceReportBench xmlBench;
    const std::string xml = DeviceJson(true, xmlBench);
    // The five nulls are the connection, composition and revision values, which the XML form
    // doesn't read.
    EXPECT_NE(xml.find(std::string(kHealthyConfiguration) +
                       "    \"connectionType\": null,\r\n"
                       "    \"usbComposition\": null,\r\n"
                       "    \"firmwareVersion\": null,\r\n"
                       "    \"bootVersion\": null,\r\n"
                       "    \"priVersion\": null,\r\n" +
                       kHealthyInfo),
              std::string::npos)
        << xml;

    // A second bench gives the text form an empty record; on the first one, values noted by the
    // XML run could hide a read that is missing.
    DeviceReportBench textBench;
    const std::string text = DeviceJson(false, textBench);
    // The connection type comes from the high-speed port on the fake hub. The firmware and boot
    // versions are the part of the answer before its first space, while the PRI version is the
    // part after it: 9907344 002.045_000 ATT becomes 002.045_000 ATT.
    EXPECT_NE(text.find(std::string(kHealthyConfiguration) +
                        "    \"connectionType\": \"USB 2.0\",\r\n"
                        "    \"usbComposition\": 6,\r\n"
                        "    \"firmwareVersion\": \"QWF30C_02.33.03.00\",\r\n"
                        "    \"bootVersion\": \"QWF30C_02.33.03.00\",\r\n"
                        "    \"priVersion\": \"002.045_000 ATT\",\r\n" +
                        kHealthyInfo),
              std::string::npos)
        << text;
}

TEST(JsonReport, FailedReadsAreNullAndUnnamedNumbersHaveNoName) {
    DeviceReportBench bench;
    bench.answers.modelRc = 1;
    bench.answers.manufacturerRc = 2;
    // The same code must come back as the IMEI's errorCode, even though the double has filled the
    // buffer with a number.
    bench.answers.serialRc = 12;
    bench.answers.carrier = 3;  // no row names it: "Unkown" in the text and XML
    bench.answers.technology = 0;
    bench.answers.gps = 0;
    const std::string json = DeviceJson(true, bench);
    // The model ID is printed whatever its read gave: here the empty buffer.
    EXPECT_NE(json.find("    \"modelId\": \"\",\r\n    \"manufacturer\": null,\r\n"), std::string::npos) << json;
    // A number without a name keeps its id and gets a null name, so the placeholder word of the
    // other forms never looks like a real carrier. Technology 0 is treated the same way below.
    EXPECT_NE(json.find("    \"carrier\": null,\r\n    \"carrierId\": 3,\r\n"), std::string::npos) << json;
    // A capability that was read as absent is false; null is kept for one that could not be read,
    // as in the next test.
    EXPECT_NE(json.find("    \"gpsCapability\": false,\r\n"), std::string::npos) << json;
    EXPECT_NE(json.find("    \"technology\": null,\r\n    \"technologyId\": 0\r\n"), std::string::npos) << json;
    EXPECT_NE(json.find("  \"imei\": {\r\n    \"result\": \"failed\",\r\n    \"errorCode\": 12,\r\n"
                        "    \"value\": null\r\n"),
              std::string::npos)
        << json;
    // The firmware info succeeds in this test, so the mark has to come from the reads that failed.
    EXPECT_TRUE(bench.sink.record().HasFailedOperation());
}

TEST(JsonReport, AFailedFirmwareInfoLeavesItsValuesNull) {
    DeviceReportBench bench;
    // The double still writes carrier 4, region 1 and the rest before it returns this error, so
    // the nulls below show that those outputs are discarded.
    bench.answers.firmwareInfoRc = 4;
    const std::string json = DeviceJson(true, bench);
    // The section stays an object, not null, because the operation was run; the modem's return
    // code appears as its errorCode.
    EXPECT_NE(json.find("  \"deviceConfiguration\": {\r\n    \"result\": \"failed\",\r\n    \"errorCode\": 4,\r\n"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("    \"carrier\": null,\r\n    \"carrierId\": null,\r\n    \"firmwareId\": null,\r\n"
                        "    \"gpsCapability\": null,\r\n    \"region\": null,\r\n    \"technology\": null,\r\n"
                        "    \"technologyId\": null\r\n"),
              std::string::npos)
        << json;
}

TEST(JsonReport, TheHostsNotSetIsNull) {
    DeviceReportBench bench;
    // Takes away the host object that the bench had given a manufacturer and a model. The computer
    // section is still an object with two null members, since the operation ran and found nothing,
    // unlike the plain null of a run that never asked.
    bench.host.hasObject = false;
    const std::string json = DeviceJson(false, bench);
    EXPECT_NE(json.find("  \"computer\": {\r\n    \"manufacturer\": null,\r\n    \"model\": null\r\n  },\r\n"),
              std::string::npos)
        << json;
}

}  // namespace
}  // namespace wexal::reports
