#include "fakes/scratch_folder.h"

#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <stdlib.h>
#include <unistd.h>
#endif

namespace wexal::fakes {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder(const std::string& tag) {
    const std::string stem = "wexal-" + tag + "-";
#ifdef _WIN32
    // The temporary folder is the user's own; a name a folder of an earlier
    // process with the same ID still holds is passed over.
    static int made = 0;
    const std::string name = stem + std::to_string(GetCurrentProcessId()) + "-";
    for (int tries = 0; tries < 1000; ++tries) {
        const fs::path candidate = fs::temp_directory_path() / (name + std::to_string(++made));
        std::error_code error;
        if (fs::create_directory(candidate, error)) {
            path_ = candidate;
            return;
        }
    }
#else
    // A folder every user shares: mkdtemp makes a fresh name at once, and
    // the folder private to this user.
    std::string pattern = (fs::temp_directory_path() / (stem + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) != nullptr) {
        path_ = pattern;
        return;
    }
#endif
    throw std::runtime_error("no scratch folder could be made for " + tag);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

}  // namespace wexal::fakes
