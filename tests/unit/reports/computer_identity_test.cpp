/*
 * Checks the computer block of the device report, in its text and XML forms, against a fake host
 * whose manufacturer and model each case can alter. The report asks the host for both properties
 * and writes the block to the output file and the console, which must match. The remaining tests
 * cover the limits: the capacity of the caller's buffers and the length of the whole block.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "device_report_bench.h"

namespace wexal::reports {
namespace {

using platform::HostProperty;
using testing::DeviceReportBench;

// The change is applied to a host that already answers with good values, so a case names only what
// differs.
struct IdentityCase {
    const char* name;
    std::function<void(fakes::FakeHostIdentity&)> change;
    std::string text;
    std::string xml;
};

class ComputerIdentity : public ::testing::TestWithParam<IdentityCase> {};

// The report is called through a base reference, so the XML form appears only if the method is
// overridden. The result is 1 in every case, even when the host query fails.
TEST_P(ComputerIdentity, BothFormsShowWhatTheHostSays) {
    const IdentityCase& c = GetParam();
    for (const bool xml : {false, true}) {
        DeviceReportBench bench;
        c.change(bench.host);
        CDeviceConfigXml xmlReport(bench.ports());
        CDeviceConfig textReport(bench.ports());
        CDeviceConfig& report = xml ? static_cast<CDeviceConfig&>(xmlReport) : textReport;
        EXPECT_EQ(report.GetComputerManufacturerAndModel(bench.sink), 1);
        EXPECT_EQ(bench.File(), xml ? c.xml : c.text);
        EXPECT_EQ(bench.Console(), xml ? c.xml : c.text);
    }
}

std::string Text(const std::string& manufacturer, const std::string& model) {
    return "============ Computer ============\r\n  Manufacturer:\t\t" + manufacturer + "\r\n  Model:\t\t" + model +
           "\r\n";
}
// Takes values already escaped, so the expected entities are spelled out in the cases rather than
// computed here.
std::string Xml(const std::string& manufacturer, const std::string& model) {
    return "\t<Computer>\r\n\t\t<Manufacturer>" + manufacturer + "</Manufacturer>\r\n\t\t<Model>" + model +
           "</Model>\r\n\t</Computer>\r\n";
}

// A failed query, an empty property and a missing one give "Not set"; a property of another kind,
// here an array, gives "Unknown". Each property is judged separately, so one can fail while the
// other prints.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComputerIdentity,
    ::testing::Values(
        IdentityCase{"Read", [](fakes::FakeHostIdentity&) {}, Text("NORDWICK", "NW1420AQ01"),
                     Xml("NORDWICK", "NW1420AQ01")},
        IdentityCase{"QueryFails", [](fakes::FakeHostIdentity& h) { h.hasObject = false; },
                     Text("Not set", "Not set"), Xml("Not set", "Not set")},
        IdentityCase{"PropertyFailsEmptyOrArray",
                     [](fakes::FakeHostIdentity& h) {
                         // The text beside the kind must not show up: the kind alone decides.
                         h.object.properties[L"Manufacturer"] = {HostProperty::Kind::Empty, L"ignored"};
                         h.object.properties[L"Model"] = {HostProperty::Kind::Array, L"ignored"};
                     },
                     Text("Not set", "Unknown"), Xml("Not set", "Unknown")},
        IdentityCase{"PropertyMissing", [](fakes::FakeHostIdentity& h) { h.object.properties.erase(L"Model"); },
                     Text("NORDWICK", "Not set"), Xml("NORDWICK", "Not set")},
        IdentityCase{"ReservedCharacters",
                     [](fakes::FakeHostIdentity& h) {
                         // Only the XML form escapes these characters; the text form prints them
                         // unchanged.
                         h.object.SetText(L"Manufacturer", L"Nordwick & Sons");
                         h.object.SetText(L"Model", L"<\"X\">");
                     },
                     Text("Nordwick & Sons", "<\"X\">"), Xml("Nordwick &amp; Sons", "&lt;&quot;X&quot;&gt;")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ComputerIdentity, QueryFillsBuffersWithinTheirCapacity) {
    DeviceReportBench bench;
    CDeviceConfig report(bench.ports());
    // Filled with x so that a missing terminator shows. Capacities include the terminator: 4
    // leaves room for "NOR", and 1 for the terminator alone.
    wchar_t manufacturer[4] = {L'x', L'x', L'x', L'x'};
    wchar_t model[1] = {L'x'};
    EXPECT_EQ(report.QueryManufacturerAndModel(manufacturer, 4, model, 1), 1);
    EXPECT_EQ(std::wstring(manufacturer), L"NOR");
    EXPECT_EQ(model[0], L'\0');
    // Each property is asked for once, manufacturer first, and the model even though its buffer
    // can hold no text.
    EXPECT_EQ(bench.host.object.asked, (std::vector<std::wstring>{L"Manufacturer", L"Model"}));
}

TEST(ComputerIdentity, BothValuesAreLongYetTheBlockEndsWhole) {
    DeviceReportBench bench;
    bench.host.object.SetText(L"Manufacturer", std::wstring(300, L'A'));
    bench.host.object.SetText(L"Model", std::wstring(300, L'B'));
    CDeviceConfigXml(bench.ports()).GetComputerManufacturerAndModel(bench.sink);
    const std::string file = bench.File();
    // The markup takes 79 of the 254 characters and leaves 175. Halved, that is 87 for each value,
    // so the block comes to 253.
    EXPECT_LE(file.size(), 254u);
    EXPECT_GE(file.size(), 253u);  // an odd room leaves one character unshared
    EXPECT_EQ(file.substr(file.size() - 14), "\t</Computer>\r\n");
    // Shows that the long manufacturer did not use up the room meant for the model.
    EXPECT_NE(file.find("<Model>BBB"), std::string::npos);
}

}  // namespace
}  // namespace wexal::reports
