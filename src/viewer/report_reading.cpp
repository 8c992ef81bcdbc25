/*
 * Tells the two report forms apart by the first character after an optional byte order mark and
 * blanks, then hands all the bytes, mark included, to the matching reader. Content that fits
 * neither form comes back as a Report with only its source and a problem. ApplyThreshold works on
 * a Report already read and fills in verdicts its sweep lacks.
 */
#include "viewer/report_reading.h"

#include <string>

#include "viewer/json_report.h"
#include "viewer/xml_report.h"

namespace wexal::viewer {

Report ReadReport(std::string_view source, std::string_view bytes) {
    size_t first = 0;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") first = 3;
    while (first < bytes.size() &&
           (bytes[first] == ' ' || bytes[first] == '\t' || bytes[first] == '\r' || bytes[first] == '\n')) {
        ++first;
    }
    if (first < bytes.size() && bytes[first] == '<') return ReadXmlReport(source, bytes);
    if (first < bytes.size() && (bytes[first] == '{' || bytes[first] == '[')) return ReadJsonReport(source, bytes);
    Report report;
    report.source = std::string(source);
    if (bytes.empty()) {
        report.problem = ReadProblem{std::string(source) + ": the file is empty"};
    } else if (first == bytes.size()) {
        report.problem = ReadProblem{std::string(source) + ": the file holds only blanks"};
    } else {
        report.problem = ReadProblem{std::string(source) + ": not a WEXAL report (neither its XML nor its JSON form)"};
    }
    return report;
}

void ApplyThreshold(int32_t threshold, Report* report) {
    FtmSweep& sweep = report->sweep;
    if (sweep.threshold) return;
    bool judged = false;
    for (FtmMeasurement& m : sweep.measurements) {
        if (!m.level || m.verdict != Verdict::kNone) continue;
        // With a threshold of -60, a level of -60 passes and -59 fails.
        m.verdict = *m.level <= threshold ? Verdict::kPass : Verdict::kFail;
        judged = true;
    }
    // A sweep where no level was judged here stays without a threshold.
    if (!judged) return;
    sweep.threshold = threshold;
    sweep.thresholdFromReport = false;
}

}  // namespace wexal::viewer
