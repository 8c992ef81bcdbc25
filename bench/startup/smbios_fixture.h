// The recorded SMBIOS table both programs read: copied at run time from the
// shared data into the hermetic sysfs for the tool, and rewritten as a
// `dmidecode --dump-bin` file (entry point at 0, table at 0x20) for dmidecode.
#pragma once

#include <filesystem>
#include <string>

namespace bench {

struct SmbiosFixture {
    std::filesystem::path dumpFile;
    std::string machine;
};

// False (with a reason) when the shared data or the table is not there.
bool PrepareSmbiosFixture(const std::filesystem::path& sharedData, const std::filesystem::path& sysfs,
                          const std::filesystem::path& dumpFile, SmbiosFixture* fixture, std::string* reason);

}  // namespace bench
