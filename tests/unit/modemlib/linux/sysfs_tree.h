// A scratch sysfs tree for the discovery tests: folders, attribute files
// and the relative symbolic links the kernel uses, in a temporary folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace wexal::qmi::testing {

class SysfsTree {
public:
    SysfsTree() {
        std::string pattern = (std::filesystem::temp_directory_path() / "wexal-sysfs-XXXXXX").string();
        root_ = mkdtemp(pattern.data()) ? pattern : "";
        EXPECT_FALSE(root_.empty());
    }
    ~SysfsTree() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    SysfsTree(const SysfsTree&) = delete;
    SysfsTree& operator=(const SysfsTree&) = delete;

    const std::string& root() const { return root_; }
    std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

    void File(const std::string& relative, const std::string& text) const {
        std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
        std::ofstream(Path(relative), std::ios::binary) << text;
    }
    // A link at `relative` whose target is `target`, relative to the link.
    void Link(const std::string& relative, const std::string& target) const {
        std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
        std::filesystem::create_directory_symlink(target, Path(relative));
    }
    void Folder(const std::string& relative) const { std::filesystem::create_directories(Path(relative)); }

private:
    std::string root_;
};

}  // namespace wexal::qmi::testing
