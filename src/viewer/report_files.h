// The files a page is made of: the reports named on the command line (a
// folder stands for the .xml and .json files in it, by name), read whole,
// and the page written so that it appears under its name only complete.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace wexal::viewer {

struct ReportInput {
    std::filesystem::path path;
    std::string shown;  // UTF-8, for the page and for messages
};

// A folder's reports in name order; an error (an unreadable folder) is
// returned as an input whose reading will fail and say why.
std::vector<ReportInput> ExpandFolders(const std::vector<ReportInput>& named);

// False with `error` set ("No such file or directory") when the file
// cannot be read or is too large to be a report.
bool ReadWholeFile(const std::filesystem::path& path, std::string* bytes, std::string* error);

bool WriteWholeFile(const std::filesystem::path& path, const std::string& bytes, std::string* error);

// Shown name of a path found inside a folder.
std::string ShownPath(const std::filesystem::path& path);

}  // namespace wexal::viewer
