#include "smbios/assembled_firmware_table.h"

#include <cstring>
#include <utility>
#include <vector>

#include "smbios/dmi_id_table.h"
#include "smbios/raw_smbios.h"

namespace wexal::smbios {
namespace {

class Assembled : public platform::FirmwareTable {
public:
    explicit Assembled(std::unique_ptr<platform::FirmwareTable> host) : host_(std::move(host)) {}

    uint32_t GetSystemFirmwareTable(uint32_t providerSignature, uint32_t tableId, void* buffer,
                                    uint32_t bufferSize) override {
        Load();
        if (!assembles_) return host_->GetSystemFirmwareTable(providerSignature, tableId, buffer, bufferSize);
        if (providerSignature != platform::kRawSmbiosProvider) return Fail(platform::kFirmwareErrorInvalidFunction);
        if (raw_.empty()) return Fail(loadError_);
        const auto needed = static_cast<uint32_t>(raw_.size());
        if (buffer == nullptr || bufferSize < needed) {
            Fail(platform::kFirmwareErrorInsufficientBuffer);
            return needed;
        }
        std::memcpy(buffer, raw_.data(), needed);
        return needed;
    }

    uint32_t LastError() override { return assembles_ ? lastError_ : host_->LastError(); }

    int32_t AnsiToWide(const char* bytes, int32_t count, wchar_t* out, int32_t capacity) override {
        const int32_t written = host_->AnsiToWide(bytes, count, out, capacity);
        if (written == 0) lastError_ = host_->LastError();
        return written;
    }

private:
    uint32_t Fail(uint32_t error) {
        lastError_ = error;
        return 0;
    }

    // Read once: both calls of the size protocol see the same table.
    void Load() {
        if (loaded_) return;
        loaded_ = true;
        platform::FirmwareSources sources;
        assembles_ = host_->ReadSources(&sources);
        if (!assembles_) return;

        const auto* entryBytes = reinterpret_cast<const uint8_t*>(sources.entryPoint.data());
        EntryPoint entry;
        const bool hasEntry =
            ParseEntryPoint(entryBytes, sources.entryPoint.size(), &entry) && entry.tableLength != 0;
        if (!hasEntry) entry = {};  // version unknown; the table itself is what matters
        if (!sources.table.empty()) {
            // The entry point says where the table ends (the most it may
            // hold, for a 64-bit one); bytes past that are not the table.
            size_t length = sources.table.size();
            if (hasEntry && entry.tableLength < length) length = entry.tableLength;
            raw_ = MakeRawSmbiosData(entry.version, reinterpret_cast<const uint8_t*>(sources.table.data()), length);
            return;
        }
        loadError_ = sources.tableError != 0 ? sources.tableError : platform::kFirmwareErrorFileNotFound;

        std::map<std::string, std::string> attributes;
        for (const DmiIdField& field : DmiIdFields()) {
            const auto found = sources.identity.find(field.attribute);
            if (found != sources.identity.end() && !found->second.empty()) attributes[field.attribute] = found->second;
        }
        if (attributes.empty()) return;
        const std::vector<uint8_t> rebuilt = BuildTableFromDmiId(attributes);
        raw_ = MakeRawSmbiosData(kDmiIdTableVersion, rebuilt.data(), rebuilt.size());
    }

    std::unique_ptr<platform::FirmwareTable> host_;
    bool loaded_ = false;
    bool assembles_ = false;
    std::vector<uint8_t> raw_;
    uint32_t loadError_ = platform::kFirmwareErrorFileNotFound;
    uint32_t lastError_ = 0;
};

}  // namespace

std::unique_ptr<platform::FirmwareTable> AssembledFirmwareTable(std::unique_ptr<platform::FirmwareTable> host) {
    return std::make_unique<Assembled>(std::move(host));
}

}  // namespace wexal::smbios
