// A test's own folder on the real file system: made empty under the
// system's temporary folder, and removed with all it holds when it goes out
// of scope. Its name carries the process ID and a part no other folder has,
// so test programs that ctest runs side by side, and several folders of one
// case, never meet; the tag says which test left it behind after a crash.
#pragma once

#include <filesystem>
#include <string>

namespace wexal::fakes {

class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& tag = "scratch");
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string string() const { return path_.string(); }
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return path_ / relative; }

private:
    std::filesystem::path path_;
};

}  // namespace wexal::fakes
