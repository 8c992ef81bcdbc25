// Helpers for the SMBIOS tests: a recorder for trace lines and a small
// builder for structure tables written byte by byte.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "smbios/raw_smbios.h"
#include "smbios/smbios_trace.h"
#include "smbios/vel_smbios.h"

namespace wexal::smbios::testing {

struct TraceLine {
    int32_t traceClass;
    int32_t level;
    std::wstring text;
};

class TraceRecorder : public TraceOutput {
public:
    void Write(int32_t traceClass, int32_t level, const wchar_t* format, const text::FormatArg* args,
               size_t count) override {
        lines.push_back({traceClass, level, text::FormatToString(format, args, count)});
    }
    std::vector<std::wstring> Texts() const {
        std::vector<std::wstring> texts;
        for (const TraceLine& line : lines) texts.push_back(line.text);
        return texts;
    }
    std::vector<TraceLine> lines;
};

// One structure: type, handle, the formatted bytes after the 4-byte header,
// then its strings. The length byte is 4 + formatted.size().
inline std::vector<uint8_t> Structure(uint8_t type, uint16_t handle, const std::vector<uint8_t>& formatted,
                                      const std::vector<std::string>& strings = {}) {
    std::vector<uint8_t> bytes(4 + formatted.size());
    bytes[0] = type;
    bytes[1] = static_cast<uint8_t>(bytes.size());
    bytes[2] = static_cast<uint8_t>(handle);
    bytes[3] = static_cast<uint8_t>(handle >> 8);
    std::copy(formatted.begin(), formatted.end(), bytes.begin() + 4);
    for (const std::string& s : strings) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
    }
    if (strings.empty()) bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

inline std::vector<uint8_t> EndOfTable(uint16_t handle) { return Structure(127, handle, {}); }

inline std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

inline std::vector<uint8_t> Raw(const std::vector<uint8_t>& table, SmbiosVersion version = {3, 2, 0}) {
    return MakeRawSmbiosData(version, table.data(), table.size());
}

// Formatted bytes (after the header) of a structure `length` bytes long,
// zero but for the given offset -> value pairs (offsets count from the
// structure's first byte, as the SMBIOS tables give them).
inline std::vector<uint8_t> Fields(uint8_t length, std::initializer_list<std::pair<uint8_t, uint8_t>> values) {
    std::vector<uint8_t> bytes(length - 4u, 0);
    for (const auto& [offset, value] : values) bytes.at(offset - 4u) = value;
    return bytes;
}

// A small sample machine: BIOS, system, baseboard and enclosure structures.
inline std::vector<uint8_t> BiosStructure(uint8_t major = 0x02, uint8_t minor = 0x11) {
    return Structure(0, 0x0000, Fields(0x18, {{0x04, 1}, {0x05, 2}, {0x08, 3}, {0x14, major}, {0x15, minor}}),
                     {"Velmaro BIOS Co.", "V1.02", "01/02/2024"});
}
inline std::vector<uint8_t> SystemStructure(uint8_t skuString = 3) {
    return Structure(1, 0x0001, Fields(0x1B, {{0x04, 1}, {0x05, 2}, {0x19, skuString}, {0x1A, 4}}),
                     {"Contoso", "Book 14", "SKU-77", "Book"});
}
inline std::vector<uint8_t> BaseboardStructure() {
    return Structure(2, 0x0002, Fields(0x08, {{0x04, 1}, {0x05, 2}}), {"Contoso Boards", "MB-14"});
}
inline std::vector<uint8_t> EnclosureStructure(uint8_t type = 0x8A) {
    return Structure(3, 0x0003, Fields(0x09, {{0x05, type}}), {});
}
inline std::vector<uint8_t> FullTable() {
    return Concat({BiosStructure(), SystemStructure(), BaseboardStructure(), EnclosureStructure(), EndOfTable(4)});
}

using QuestionFn = bool (CVelSmbios::*)(wchar_t* text, uint32_t* length);

// The report's way of asking: a size query, then a buffer of length + 1.
// Nothing when either call fails.
inline std::optional<std::wstring> AskBoth(CVelSmbios& reader, QuestionFn question) {
    uint32_t length = 0;
    if (!(reader.*question)(nullptr, &length)) return std::nullopt;
    std::wstring text(length + 1, L'\0');
    length += 1;
    if (!(reader.*question)(text.data(), &length)) return std::nullopt;
    text.resize(length);
    return text;
}

}  // namespace wexal::smbios::testing
