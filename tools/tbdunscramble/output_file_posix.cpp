#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "output_file.h"

namespace tbdunscramble {

bool SameFile(const char* first, const char* second) {
    struct stat a {};
    struct stat b {};
    if (::stat(first, &a) != 0 || ::stat(second, &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

OutputFile::~OutputFile() {
    if (stream_ != nullptr) std::fclose(stream_);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

bool OutputFile::Create(const char* target) {
    target_ = target;
    std::vector<char> name(target_.begin(), target_.end());
    const char suffix[] = ".XXXXXX";
    name.insert(name.end(), suffix, suffix + sizeof suffix);
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return false;
    temporary_ = name.data();
    // The plain log holds the modem's IMEI, serial numbers and ICCID: it is
    // made as the logger makes its files, readable by the owner's group at most.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0640 & ~mask);
    stream_ = ::fdopen(fd, "wb");
    if (stream_ == nullptr) {
        ::close(fd);
        return false;
    }
    return true;
}

bool OutputFile::Commit() {
    if (stream_ == nullptr) return false;
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (!closed || ::rename(temporary_.c_str(), target_.c_str()) != 0) return false;
    temporary_.clear();
    return true;
}

}  // namespace tbdunscramble
