// The diagnostic logs the runs of one tool environment left, for tests that
// check a step's trace lines.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e_harness.h"

namespace wexal::e2e {

// Every log file under the environment's common application data folder
// (current and archived), one after the other.
inline std::string AllLogs(const ToolEnvironment& env) {
    std::string all;
    const std::filesystem::path logs = env.Path("appdata");
    if (!std::filesystem::exists(logs)) return all;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(logs)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".txt") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        all += content.str();
    }
    return all;
}

}  // namespace wexal::e2e
