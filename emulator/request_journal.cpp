/*
 * Wraps one stdio stream that Open sets, Write appends newline-terminated lines to and the
 * destructor closes.
 */
#include "request_journal.h"

#include <cerrno>
#include <cstring>

namespace wexal::qmiemu {

RequestJournal::~RequestJournal() {
    if (file_) std::fclose(file_);
}

bool RequestJournal::Open(const std::string& path, std::string* error) {
    // Append mode keeps earlier lines; `e` closes the descriptor on exec.
    file_ = std::fopen(path.c_str(), "ae");
    if (!file_) *error = path + ": " + std::strerror(errno);
    return file_ != nullptr;
}

void RequestJournal::Write(std::string_view line) {
    if (!file_) return;
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
}

}  // namespace wexal::qmiemu
