// A sysfs tree for the discovery tests: folders, attribute files
// and the relative symbolic links the kernel uses, in a scratch folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "fakes/scratch_folder.h"

namespace wexal::qmi::testing {

class SysfsTree {
public:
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
    fakes::ScratchFolder scratch_{"sysfs"};
    std::string root_ = scratch_.string();
};

}  // namespace wexal::qmi::testing
