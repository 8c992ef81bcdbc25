// The antenna-selection record exchanged with the modem library: a header,
// an entry count and 70 entries of band, GPIO count and four GPIO levels.
// Byte-packed and little-endian, 705 bytes.
#pragma once

#include <cstddef>
#include <bit>
#include <cstdint>

#include "abi/modem_api.h"

namespace wexal::radio {

constexpr size_t kAntennaEntryCount = 70;
constexpr size_t kGpioLevelCount = 4;
constexpr uint8_t kEmptyBand = 255;   // marks an unused entry; also "every band" in a read
constexpr uint8_t kHighestBand = 69;

#pragma pack(push, 1)
struct AntennaSelectionEntry {
    uint32_t dwEntryWord;  // the library's; set to 1
    uint8_t bBand;
    uint8_t bGpioCount;
    uint8_t abGpioLevels[kGpioLevelCount];  // 0 low, 1 high, 2 not used for antenna selection
};

struct AntennaSelectionTable {
    uint32_t dwHeaderWord;  // the library's; set to 1
    uint8_t bEntryCount;
    AntennaSelectionEntry entries[kAntennaEntryCount];
};
#pragma pack(pop)

static_assert(std::endian::native == std::endian::little, "the record is little-endian");
static_assert(sizeof(AntennaSelectionEntry) == 10);
static_assert(offsetof(AntennaSelectionEntry, bBand) == 4);
static_assert(offsetof(AntennaSelectionEntry, bGpioCount) == 5);
static_assert(offsetof(AntennaSelectionEntry, abGpioLevels) == 6);
static_assert(sizeof(AntennaSelectionTable) == modem::kAntennaSelectionTableSize);
static_assert(offsetof(AntennaSelectionTable, bEntryCount) == 4);
static_assert(offsetof(AntennaSelectionTable, entries) == 5);

// The state every read and write starts from: header and entry words 1, no
// entries, every band empty.
inline void InitializeAntennaSelectionTable(AntennaSelectionTable* table) {
    table->dwHeaderWord = 1;
    table->bEntryCount = 0;
    for (AntennaSelectionEntry& entry : table->entries) {
        entry.dwEntryWord = 1;
        entry.bBand = kEmptyBand;
        entry.bGpioCount = 0;
        for (uint8_t& level : entry.abGpioLevels) level = 0;
    }
}

}  // namespace wexal::radio
