// What differs between two runs of the same scenario that no script reads as
// data: the log's time fields, the process's ID and path, call durations, the
// modem library's path.
#pragma once

#include <regex>
#include <sstream>
#include <string>

namespace wexal::e2e {

// The log with every field masked that changes from run to run, so that two
// runs (or the two targets) compare byte for byte.
inline std::string MaskLogTimes(const std::string& log) {
    static const std::regex kLinePrefix(
        "^[A-Z][a-z]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3} +[0-9]+\\.[0-9]{6} "
        "([0-9A-Fa-f]{8} )?([0-9A-Fa-f]{16} )?");
    static const std::regex kDurations("Duration: [0-9]+ms, Total time: [0-9]+ms");
    static const std::regex kProcess("(   Process: ).*$");
    static const std::regex kProcessId("(   Process ID: )[0-9]+");
    static const std::regex kBanner("^(=+ WEXAL - ).*( =+)");
    static const std::regex kEnded("^(Log Ended ).*$");
    // Where the build put the modem library differs between checkouts.
    static const std::regex kLibrary("([Tt]he modem library ).*?( lacks | exports |: |$)");
    // Only a __stdcall build of the library exports operations under their
    // decorated names; the scenarios expect the same log from either build.
    static const std::regex kDecoratedName("[Tt]he modem library .* exports the operation [A-Za-z]+ as _[A-Za-z]+@[0-9]+$");

    std::istringstream in(log);
    std::string out;
    std::string line;
    while (std::getline(in, line)) {
        const bool cr = !line.empty() && line.back() == '\r';
        if (cr) line.pop_back();
        if (std::regex_search(line, kDecoratedName)) continue;
        line = std::regex_replace(line, kLinePrefix, "<time> ", std::regex_constants::format_first_only);
        line = std::regex_replace(line, kDurations, "Duration: <ms>, Total time: <ms>");
        line = std::regex_replace(line, kProcess, "$1<path>");
        line = std::regex_replace(line, kProcessId, "$1<pid>");
        line = std::regex_replace(line, kBanner, "$1<date>$2");
        line = std::regex_replace(line, kEnded, "$1<date>");
        line = std::regex_replace(line, kLibrary, "$1<library>$2");
        out += line;
        out += cr ? "\r\n" : "\n";
    }
    return out;
}

// The report's time-stamped lines ("-ts", the samples' DateTime) show the
// wall clock as year/month/day hour:minute:second.
inline std::string MaskDateTimes(const std::string& text) {
    static const std::regex kDateTime("[0-9]{4}/[0-9]{1,2}/[0-9]{1,2} [0-9]{1,2}:[0-9]{1,2}:[0-9]{1,2}");
    return std::regex_replace(text, kDateTime, "<date-time>");
}

}  // namespace wexal::e2e
