/*
 * Runs the command from arguments to exit status. ParseViewerOptions sorts the arguments into
 * options and reports, using TakeValue for options with a value. RunViewer then expands folders,
 * checks that the page would not overwrite a report, reads each input into a Report, and renders
 * and writes the page last. A report that cannot be read is noted on the error stream and still
 * goes to the page; bad arguments, an empty list or a failed write end the run with status 2.
 */
#include "viewer/viewer_command.h"

#include <system_error>

#include "viewer/number_text.h"
#include "viewer/report_page.h"
#include "viewer/report_reading.h"
#include "viewer_version.h"

namespace wexal::viewer {
namespace {

constexpr std::string_view kUsage =
    "usage: wexal-report [-o PAGE.html] [--title TEXT] [--threshold DBM] REPORT|FOLDER...\n"
    "Renders WEXAL reports (the XML of -xml, the JSON of -json) as one offline HTML page.\n"
    "  -o, --output PAGE   write the page to PAGE (default: standard output)\n"
    "  --title TEXT        the page's heading (default: WEXAL reports)\n"
    "  --threshold DBM     judge sweep levels of reports that hold no threshold:\n"
    "                      a level at or below DBM passes, as wexal -th does\n"
    "  --help, --version\n"
    "A FOLDER stands for the .xml and .json files in it. Exit status: 0 all read,\n"
    "1 page written but some report could not be read in full, 2 no page.\n";

// "--name=value" or "--name value" (and "-o value").
bool TakeValue(const std::vector<ReportInput>& arguments, size_t* index, std::string_view name,
               std::string_view shortName, ReportInput* value, bool* matched) {
    // Has three outcomes: true with matched set when the value was taken, true with matched clear
    // when the argument is something else, and false when the option stands last with no value
    // after it.
    const ReportInput& argument = arguments[*index];
    const std::string& text = argument.shown;
    *matched = false;
    if (text == name || (!shortName.empty() && text == shortName)) {
        *matched = true;
        if (*index + 1 >= arguments.size()) return false;
        *value = arguments[++*index];
        return true;
    }
    if (text.size() > name.size() && text.compare(0, name.size(), name) == 0 && text[name.size()] == '=') {
        *matched = true;
        value->shown = text.substr(name.size() + 1);
        // The path's own form keeps any byte the shown text escapes.
        const auto& native = argument.path.native();
        // The option names hold no "=", so the first one ends the name: "--output=a=b.html" gives
        // "a=b.html".
        value->path = native.substr(native.find('=') + 1);
        return true;
    }
    return true;
}

}  // namespace

bool ParseViewerOptions(const std::vector<ReportInput>& arguments, ViewerOptions* options, std::string* error) {
    bool onlyReports = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& text = arguments[i].shown;
        // A lone "-" and an empty argument count as reports, as does everything after "--", dashes
        // or not.
        if (onlyReports || text.empty() || text[0] != '-' || text == "-") {
            options->reports.push_back(arguments[i]);
            continue;
        }
        if (text == "--") {
            onlyReports = true;
            continue;
        }
        if (text == "--help" || text == "-h") {
            options->help = true;
            continue;
        }
        if (text == "--version") {
            options->version = true;
            continue;
        }
        ReportInput value;
        bool matched = false;
        // Each further name is tried only while none has matched, so an argument is consumed once.
        // A false from any of them means a missing value; text still refers to the option itself,
        // even after the index has moved.
        if (!TakeValue(arguments, &i, "--output", "-o", &value, &matched) ||
            (!matched && !TakeValue(arguments, &i, "--title", "", &value, &matched)) ||
            (!matched && !TakeValue(arguments, &i, "--threshold", "", &value, &matched))) {
            *error = text + " needs a value";
            return false;
        }
        if (!matched) {
            *error = "unknown option " + text;
            return false;
        }
        // Something has matched by now, so the prefix is enough to tell which option it was, in
        // either spelling. A repeated option replaces the earlier value.
        if (text == "-o" || text.rfind("--output", 0) == 0) {
            options->output = value;
        } else if (text.rfind("--title", 0) == 0) {
            options->title = value.shown;
        } else {
            int32_t threshold = 0;
            if (!ParseInt32(value.shown, &threshold)) {
                *error = "--threshold takes a whole number of dBm, not \"" + value.shown + "\"";
                return false;
            }
            options->threshold = threshold;
        }
    }
    return true;
}

int RunViewer(const std::vector<ReportInput>& arguments, ViewerConsole& console) {
    ViewerOptions options;
    std::string error;
    // Parsing covers the whole line first, so a bad option is reported even when --help is
    // present.
    if (!ParseViewerOptions(arguments, &options, &error)) {
        console.Err("wexal-report: " + error + "\n" + std::string(kUsage));
        return 2;
    }
    if (options.help) {
        console.Out(kUsage);
        return 0;
    }
    if (options.version) {
        // The version macro must be a string literal, since it is joined to its neighbours at
        // compile time.
        console.Out("wexal-report " WEXAL_VIEWER_VERSION "\n");
        return 0;
    }
    if (options.reports.empty()) {
        console.Err("wexal-report: no report named\n" + std::string(kUsage));
        return 2;
    }

    const std::vector<ReportInput> inputs = ExpandFolders(options.reports);
    // The page must never take a report's place, under whatever name.
    for (const ReportInput& input : inputs) {
        std::error_code same;
        // Compares the files themselves rather than their spelling, so a relative path or a link
        // to a report is caught too. With the error code passed in, a page that does not exist yet
        // gives false instead of an exception.
        if (options.output && std::filesystem::equivalent(options.output->path, input.path, same)) {
            console.Err("wexal-report: " + options.output->shown +
                        " is one of the reports; the page would replace it\n");
            return 2;
        }
    }

    std::vector<Report> reports;
    bool incomplete = false;
    for (const ReportInput& input : inputs) {
        std::string bytes;
        std::string readError;
        Report report;
        if (ReadWholeFile(input.path, &bytes, &readError)) {
            report = ReadReport(input.shown, bytes);
        } else {
            report.source = input.shown;
            report.problem = ReadProblem{input.shown + ": cannot be read: " + readError};
        }
        // Runs before the report is stored, so the page is rendered with the verdicts filled in.
        if (options.threshold) ApplyThreshold(*options.threshold, &report);
        if (report.problem) {
            console.Err("wexal-report: " + report.problem->message + "\n");
            incomplete = true;
        }
        reports.push_back(std::move(report));
    }
    // Each input adds one entry, readable or not, so an empty list means that expanding the
    // folders gave nothing.
    if (reports.empty()) {
        console.Err("wexal-report: no .xml or .json report in the folders named\n");
        return 2;
    }

    PageOptions page;
    page.title = options.title;
    page.generator = "wexal-report " WEXAL_VIEWER_VERSION;
    // The page is built in full before the output file is touched, so an earlier page stays in
    // place until then.
    const std::string html = RenderPage(reports, page);
    if (options.output) {
        if (!WriteWholeFile(options.output->path, html, &error)) {
            console.Err("wexal-report: " + options.output->shown + ": cannot be written: " + error + "\n");
            return 2;
        }
    } else if (!console.Out(html)) {
        console.Err("wexal-report: writing the page to standard output failed\n");
        return 2;
    }
    // The page has been written by now; 1 tells the caller that at least one report on it had a
    // problem.
    return incomplete ? 1 : 0;
}

}  // namespace wexal::viewer
