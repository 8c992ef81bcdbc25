#include "platform/posix/firmware_table_posix.h"

#include <dirent.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/posix/posix_text.h"
#include "platform/posix/sysfs_read.h"
#include "platform/posix/sysfs_root.h"

namespace wexal::platform {
namespace {

uint32_t Win32ErrorOf(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return kFirmwareErrorFileNotFound;
        case EACCES:
        case EPERM:
            return kFirmwareErrorAccessDenied;
        default:
            return kFirmwareErrorGeneralFailure;
    }
}

// A structure table is a few kilobytes; the kernel's file is read up to
// this bound, whatever length an entry point claims.
constexpr size_t kTableLimit = 1 << 20;

class SysfsFirmwareTable : public FirmwareTable {
public:
    // `sysfs` is the directory sysfs is mounted on ("/sys" on the machine).
    explicit SysfsFirmwareTable(std::string sysfs) : sysfs_(std::move(sysfs)) {
        while (sysfs_.size() > 1 && sysfs_.back() == '/') sysfs_.pop_back();
    }

    uint32_t GetSystemFirmwareTable(uint32_t, uint32_t, void*, uint32_t) override {
        lastError_ = kFirmwareErrorInvalidFunction;
        return 0;
    }

    uint32_t LastError() override { return lastError_; }

    bool ReadSources(FirmwareSources* sources) override {
        *sources = {};
        const std::string tables = sysfs_ + "/firmware/dmi/tables/";
        if (!ReadSysfsFile(tables + "smbios_entry_point", kSysfsAttributeLimit, &sources->entryPoint)) {
            sources->entryPoint.clear();
        }
        int error = 0;
        if (!ReadSysfsFile(tables + "DMI", kTableLimit, &sources->table, &error)) sources->table.clear();
        if (sources->table.empty()) sources->tableError = Win32ErrorOf(error != 0 ? error : ENOENT);

        const std::string identity = sysfs_ + "/class/dmi/id";
        if (DIR* folder = opendir(identity.c_str())) {
            while (const dirent* entry = readdir(folder)) {
                if (entry->d_name[0] == '.') continue;
                std::string bytes;
                if (!ReadSysfsFile(identity + "/" + entry->d_name, kSysfsAttributeLimit, &bytes)) continue;
                const std::string text = SysfsAttributeText(bytes);
                if (!text.empty()) sources->identity[entry->d_name] = text;
            }
            closedir(folder);
        }
        return true;
    }

    int32_t AnsiToWide(const char* bytes, int32_t count, wchar_t* out, int32_t capacity) override {
        if (bytes == nullptr || out == nullptr || count <= 0 || capacity <= 0) {
            lastError_ = kFirmwareErrorInvalidParameter;
            return 0;
        }
        const std::wstring wide = FromNativeBytes(std::string(bytes, static_cast<size_t>(count)));
        if (wide.size() > static_cast<size_t>(capacity)) {
            lastError_ = kFirmwareErrorInsufficientBuffer;
            return 0;
        }
        wide.copy(out, wide.size());
        return static_cast<int32_t>(wide.size());
    }

private:
    std::string sysfs_;
    uint32_t lastError_ = 0;
};

}  // namespace

std::unique_ptr<FirmwareTable> CreateSysfsFirmwareTable(const std::string& rootDirectory) {
    std::string root = rootDirectory;
    while (!root.empty() && root.back() == '/') root.pop_back();
    return std::make_unique<SysfsFirmwareTable>(root + "/sys");
}

// The same sysfs the USB walk and the computer identity read, so a recorded
// tree under WEXAL_SYSFS_ROOT answers every question of the run.
std::unique_ptr<FirmwareTable> CreateFirmwareTable() { return std::make_unique<SysfsFirmwareTable>(SysfsRoot()); }

}  // namespace wexal::platform
