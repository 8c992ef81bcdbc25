#include "smbios_fixture.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace bench {
namespace {

using Bytes = std::vector<uint8_t>;

// The machine with a WWAN slot, the tool's kind of host.
constexpr const char* kMachine = "lenovo-thinkpad-t440s";
constexpr size_t kDumpTableOffset = 0x20;

bool ReadFile(const std::filesystem::path& path, Bytes* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Sets the byte at `at` so that bytes [first, first+count) sum to zero.
void FixChecksum(Bytes& bytes, size_t first, size_t count, size_t at) {
    bytes[at] = 0;
    uint8_t sum = 0;
    for (size_t i = first; i < first + count; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
    bytes[at] = static_cast<uint8_t>(-sum);
}

// The entry point with the table address pointing at the dump's table.
bool RelocateEntryPoint(Bytes entry, Bytes* relocated) {
    if (entry.size() >= 0x18 && std::equal(entry.begin(), entry.begin() + 5, "_SM3_")) {
        const size_t length = entry[6];
        if (length < 0x18 || length > entry.size()) return false;
        for (size_t i = 0; i < 8; ++i) entry[0x10 + i] = static_cast<uint8_t>(i == 0 ? kDumpTableOffset : 0);
        FixChecksum(entry, 0, length, 5);
        entry.resize(length);
    } else if (entry.size() >= 0x1F && std::equal(entry.begin(), entry.begin() + 4, "_SM_")) {
        const size_t length = entry[5];
        if (length < 0x1F || length > entry.size()) return false;
        for (size_t i = 0; i < 4; ++i) entry[0x18 + i] = static_cast<uint8_t>(i == 0 ? kDumpTableOffset : 0);
        FixChecksum(entry, 0x10, 0x0F, 0x15);
        FixChecksum(entry, 0, length, 4);
        entry.resize(length);
    } else {
        return false;
    }
    *relocated = std::move(entry);
    return true;
}

}  // namespace

bool PrepareSmbiosFixture(const std::filesystem::path& sharedData, const std::filesystem::path& sysfs,
                          const std::filesystem::path& dumpFile, SmbiosFixture* fixture, std::string* reason) {
    const std::filesystem::path source = sharedData / "smbios" / kMachine;
    Bytes entry;
    Bytes table;
    if (!ReadFile(source / "smbios_entry_point", &entry) || !ReadFile(source / "DMI", &table)) {
        *reason = "no recorded table at " + source.string();
        return false;
    }
    const std::filesystem::path tables = sysfs / "firmware" / "dmi" / "tables";
    std::filesystem::create_directories(tables);
    Bytes dump;
    if (!WriteFile(tables / "smbios_entry_point", entry) || !WriteFile(tables / "DMI", table) ||
        !RelocateEntryPoint(entry, &dump)) {
        *reason = "cannot prepare the table of " + std::string(kMachine);
        return false;
    }
    dump.resize(kDumpTableOffset, 0);
    dump.insert(dump.end(), table.begin(), table.end());
    if (!WriteFile(dumpFile, dump)) {
        *reason = "cannot write " + dumpFile.string();
        return false;
    }
    fixture->dumpFile = dumpFile;
    fixture->machine = kMachine;
    return true;
}

}  // namespace bench
