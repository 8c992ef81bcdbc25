#include "smbios/raw_smbios.h"

#include <cstring>
#include <limits>

namespace wexal::smbios {
namespace {

uint32_t Read16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }
uint32_t Read32(const uint8_t* p) { return Read16(p) | Read16(p + 2) << 16; }
uint64_t Read64(const uint8_t* p) { return static_cast<uint64_t>(Read32(p)) | static_cast<uint64_t>(Read32(p + 4)) << 32; }

bool HasAnchor(const uint8_t* bytes, size_t size, const char* anchor, size_t needed) {
    return size >= needed && std::memcmp(bytes, anchor, std::strlen(anchor)) == 0;
}

}  // namespace

bool ParseEntryPoint(const uint8_t* bytes, size_t size, EntryPoint* out) {
    if (bytes == nullptr || out == nullptr) return false;
    EntryPoint ep;
    if (HasAnchor(bytes, size, "_SM3_", 0x18)) {
        ep.version = {bytes[0x07], bytes[0x08], bytes[0x09]};
        ep.tableLength = Read32(bytes + 0x0C);
        ep.tableAddress = Read64(bytes + 0x10);
    } else if (HasAnchor(bytes, size, "_SM_", 0x1F) && std::memcmp(bytes + 0x10, "_DMI_", 5) == 0) {
        ep.version = {bytes[0x06], bytes[0x07], 0};
        ep.tableLength = Read16(bytes + 0x16);
        ep.tableAddress = Read32(bytes + 0x18);
    } else if (HasAnchor(bytes, size, "_DMI_", 0x0F)) {
        // Before SMBIOS 2.1 the only version is the BCD revision.
        ep.version = {static_cast<uint8_t>(bytes[0x0E] >> 4), static_cast<uint8_t>(bytes[0x0E] & 0x0F), 0};
        ep.tableLength = Read16(bytes + 0x06);
        ep.tableAddress = Read32(bytes + 0x08);
    } else {
        return false;
    }
    *out = ep;
    return true;
}

std::vector<uint8_t> MakeRawSmbiosData(const SmbiosVersion& version, const uint8_t* table, size_t tableSize) {
    const size_t maxTable = std::numeric_limits<uint32_t>::max() - kRawHeaderSize;
    if (table == nullptr) tableSize = 0;
    if (tableSize > maxTable) tableSize = maxTable;
    std::vector<uint8_t> raw(kRawHeaderSize + tableSize, 0);
    raw[1] = version.major;
    raw[2] = version.minor;
    raw[3] = version.revision;
    const auto length = static_cast<uint32_t>(tableSize);
    for (int i = 0; i < 4; ++i) raw[4 + i] = static_cast<uint8_t>(length >> (8 * i));
    if (tableSize != 0) std::memcpy(raw.data() + kRawHeaderSize, table, tableSize);
    return raw;
}

}  // namespace wexal::smbios
