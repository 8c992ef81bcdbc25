// wexal-report's command line and its run, apart from the process entry so
// that tests drive it with arguments and see what it prints.
//
//   wexal-report [-o PAGE] [--title TEXT] [--threshold DBM] REPORT|FOLDER...
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/report_files.h"

namespace wexal::viewer {

// Where the run's text goes: the page when no -o is given, the messages.
class ViewerConsole {
public:
    virtual ~ViewerConsole() = default;
    virtual bool Out(std::string_view bytes) = 0;
    virtual void Err(std::string_view text) = 0;
};

struct ViewerOptions {
    std::optional<ReportInput> output;
    std::string title = "WEXAL reports";
    std::optional<int32_t> threshold;
    std::vector<ReportInput> reports;
    bool help = false;
    bool version = false;
};

// Each argument as a path and as UTF-8 text. False with `error` set for a
// command line that cannot be followed.
bool ParseViewerOptions(const std::vector<ReportInput>& arguments, ViewerOptions* options, std::string* error);

// Exit status: 0 when every report was read in full, 1 when the page was
// written but some report could not be read (each one is named on stderr
// and in the page), 2 when there is no page (a wrong command line, a page
// that cannot be written).
int RunViewer(const std::vector<ReportInput>& arguments, ViewerConsole& console);

}  // namespace wexal::viewer
