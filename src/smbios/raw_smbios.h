// The raw SMBIOS data as Windows hands it out for provider 'RSMB', and the
// entry points Linux and dump files carry the version in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace wexal::smbios {

// Calling method, major, minor, DMI revision, then the 32-bit table length.
constexpr size_t kRawHeaderSize = 8;

struct SmbiosVersion {
    uint8_t major = 0;
    uint8_t minor = 0;
    uint8_t revision = 0;  // docrev of a 64-bit entry point; 0 otherwise
};

struct EntryPoint {
    SmbiosVersion version;
    uint64_t tableAddress = 0;
    // Exact length for the 32-bit and legacy forms; the maximum for the 64-bit one.
    uint32_t tableLength = 0;
};

// Reads a 64-bit "_SM3_", 32-bit "_SM_" or legacy "_DMI_" entry point at the
// start of the bytes; false when none of them fits in the bytes given.
bool ParseEntryPoint(const uint8_t* bytes, size_t size, EntryPoint* out);

// Header plus table. A table longer than the 32-bit length can say is cut there.
std::vector<uint8_t> MakeRawSmbiosData(const SmbiosVersion& version, const uint8_t* table, size_t tableSize);

}  // namespace wexal::smbios
