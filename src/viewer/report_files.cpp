/*
 * Finds the report files, reads them into memory and writes a finished page to disk. ExpandFolders
 * replaces each listable folder by the matching files directly in it and passes other inputs
 * through, so a bad path first fails in ReadWholeFile. Reading and writing report failure by
 * returning false with a message in `error`; the file system queries use the error_code forms, so
 * a missing path does not throw.
 */
#include "viewer/report_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include "viewer/utf8.h"

namespace wexal::viewer {
namespace {

// Far beyond a day of one-second samples; a larger file is not a report.
constexpr std::uintmax_t kLargestReport = 256u << 20;

// Folds ASCII capitals only, so ".XML" and ".Json" count as well, whatever the locale.
bool IsReportName(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return extension == ".xml" || extension == ".json";
}

}  // namespace

std::string ShownPath(const std::filesystem::path& path) {
#ifdef _WIN32
    std::string out;
    const std::wstring wide = path.wstring();
    for (size_t i = 0; i < wide.size(); ++i) {
        char32_t c = static_cast<char16_t>(wide[i]);
        // Joins a UTF-16 surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. An
        // unpaired half goes to AppendUtf8 as it is.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(wide[++i]) - 0xDC00);
        }
        AppendUtf8(&out, c);
    }
    return out;
#else
    return ShowableBytes(path.native());
#endif
}

std::vector<ReportInput> ExpandFolders(const std::vector<ReportInput>& named) {
    std::vector<ReportInput> inputs;
    for (const ReportInput& input : named) {
        std::error_code error;
        if (!std::filesystem::is_directory(input.path, error)) {
            inputs.push_back(input);
            continue;
        }
        std::vector<std::filesystem::path> found;
        for (std::filesystem::directory_iterator it(input.path, error), end; !error && it != end; it.increment(error)) {
            // A separate code, so one entry whose type cannot be read is skipped without ending
            // the listing.
            std::error_code kind;
            if (it->is_regular_file(kind) && IsReportName(it->path())) found.push_back(it->path());
        }
        if (error) {
            inputs.push_back(input);  // reading it says what is wrong
            continue;
        }
        // Directory order is unspecified; sorting makes the page's order repeatable.
        std::sort(found.begin(), found.end());
        for (const auto& path : found) inputs.push_back({path, ShownPath(path)});
    }
    return inputs;
}

bool ReadWholeFile(const std::filesystem::path& path, std::string* bytes, std::string* error) {
    std::error_code code;
    if (std::filesystem::is_directory(path, code)) {
        *error = "a folder that cannot be listed";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = std::strerror(errno);
        return false;
    }
    bytes->clear();
    char buffer[65536];
    // The last, short block makes read fail but still has a count, which the second test catches.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes->append(buffer, static_cast<size_t>(in.gcount()));
        if (bytes->size() > kLargestReport) {
            *error = "larger than 256 MiB, too large to be a report";
            return false;
        }
    }
    if (in.bad()) {
        *error = "reading failed";
        return false;
    }
    return true;
}

bool WriteWholeFile(const std::filesystem::path& path, const std::string& bytes, std::string* error) {
    std::filesystem::path temporary = path;
    temporary += ".partial";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            *error = std::strerror(errno);
            return false;
        }
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes what is still buffered, so the check must come after it to catch a full
        // disk.
        out.close();
        if (!out) {
            *error = "writing failed";
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code code;
    // The temporary file lies in the same folder as the page, so this is a plain rename that
    // replaces an older page.
    std::filesystem::rename(temporary, path, code);
    if (code) {
        *error = code.message();
        std::filesystem::remove(temporary, code);
        return false;
    }
    return true;
}

}  // namespace wexal::viewer
