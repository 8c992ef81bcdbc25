// The JSON report ("-json"): the run's report as one JSON document, UTF-8,
// with plain field names and typed values. Its shape is described by
// doc/wexal-report.schema.json; a section the run did not reach, and a value
// the run could not read, is null.
#pragma once

#include <optional>
#include <string>

namespace wexal::run {
struct ReportRecord;
struct ReportTime;
}  // namespace wexal::run

namespace wexal::reports {

// What the document says about the tool itself.
struct JsonReportSource {
    std::wstring toolVersion;
    std::wstring target;                       // "linux-x86_64", "windows-x86", ...
    std::optional<std::wstring> modemLibrary;  // the file that served the run
};

// Changes only when a field changes its meaning or goes away.
constexpr int kJsonReportFormatVersion = 1;

std::string JsonReport(const run::ReportRecord& record, const JsonReportSource& source);

// ISO 8601 local time with its UTC offset ("2024-03-05T09:07:03+01:00");
// empty when the local-time conversion failed.
std::string JsonDateTime(const run::ReportTime& time);

}  // namespace wexal::reports
