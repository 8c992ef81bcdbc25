#include "platform/posix/firmware_table_posix.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "platform/posix/posix_text.h"
#include "platform/posix/sysfs_read.h"
#include "platform/posix/sysfs_root.h"
#include "smbios/dmi_id_table.h"
#include "smbios/raw_smbios.h"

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

// The table's length comes from its entry point; a table without a
// readable one is read up to the most a 32-bit entry point can declare.
constexpr size_t kTableLimitWithoutEntryPoint = 0xFFFF;

class SysfsFirmwareTable : public FirmwareTable {
public:
    // `sysfs` is the directory sysfs is mounted on ("/sys" on the machine).
    explicit SysfsFirmwareTable(std::string sysfs) : sysfs_(std::move(sysfs)) {
        while (sysfs_.size() > 1 && sysfs_.back() == '/') sysfs_.pop_back();
    }

    uint32_t GetSystemFirmwareTable(uint32_t providerSignature, uint32_t tableId, void* buffer,
                                    uint32_t bufferSize) override {
        if (providerSignature != kRawSmbiosProvider) {
            lastError_ = kFirmwareErrorInvalidFunction;
            return 0;
        }
        Load();
        if (raw_.empty()) {
            lastError_ = loadError_;
            return 0;
        }
        const auto needed = static_cast<uint32_t>(raw_.size());
        if (buffer == nullptr || bufferSize < needed) {
            lastError_ = kFirmwareErrorInsufficientBuffer;
            return needed;
        }
        std::memcpy(buffer, raw_.data(), needed);
        return needed;
    }

    uint32_t LastError() override { return lastError_; }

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
    // Read once: both calls of the size protocol see the same table.
    void Load() {
        if (loaded_) return;
        loaded_ = true;
        const std::string tables = sysfs_ + "/firmware/dmi/tables/";
        smbios::EntryPoint entry;
        std::string entryBytes;
        const bool hasEntry =
            ReadSysfsFile(tables + "smbios_entry_point", kSysfsAttributeLimit, &entryBytes) &&
            smbios::ParseEntryPoint(reinterpret_cast<const uint8_t*>(entryBytes.data()), entryBytes.size(), &entry) &&
            entry.tableLength != 0;
        if (!hasEntry) entry = {};  // version unknown; the table itself is what matters
        std::string table;
        int error = 0;
        if (ReadSysfsFile(tables + "DMI", hasEntry ? entry.tableLength : kTableLimitWithoutEntryPoint, &table, &error) &&
            !table.empty()) {
            raw_ = smbios::MakeRawSmbiosData(entry.version, reinterpret_cast<const uint8_t*>(table.data()),
                                             table.size());
            return;
        }
        loadError_ = Win32ErrorOf(error != 0 ? error : ENOENT);

        std::map<std::string, std::string> attributes;
        const std::string identity = sysfs_ + "/class/dmi/id/";
        for (const smbios::DmiIdField& field : smbios::DmiIdFields()) {
            std::string bytes;
            if (!ReadSysfsFile(identity + field.attribute, kSysfsAttributeLimit, &bytes)) continue;
            const std::string text = SysfsAttributeText(bytes);
            if (!text.empty()) attributes[field.attribute] = text;
        }
        if (attributes.empty()) return;
        const std::vector<uint8_t> rebuilt = smbios::BuildTableFromDmiId(attributes);
        raw_ = smbios::MakeRawSmbiosData(smbios::kDmiIdTableVersion, rebuilt.data(), rebuilt.size());
    }

    std::string sysfs_;
    bool loaded_ = false;
    std::vector<uint8_t> raw_;
    uint32_t loadError_ = kFirmwareErrorFileNotFound;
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
