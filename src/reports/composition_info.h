// The USB composition record GetCompositionInfo fills. The library owns the
// record's full size; the tool passes kCompositionRecordSize zeroed bytes
// and reads these fields (little-endian).
#pragma once

#include <cstddef>
#include <cstdint>

namespace wexal::reports {

constexpr size_t kCompositionKindOffset = 0;
constexpr size_t kCompositionPresetByteOffset = 4;  // cleared before the call, never read
constexpr size_t kCompositionNumberOffset = 8;      // kind 2
constexpr size_t kCompositionInterfaceOffset = 12;  // kind 1
constexpr size_t kCompositionConfigOffset = 16;     // kind 1

constexpr uint32_t kHostInterfacePcie = 5;

struct CompositionInfo {
    uint32_t kind = 0;
    uint8_t compositionNumber = 0;
    uint32_t hostInterface = 0;
    uint32_t configurationCode = 0;

    static CompositionInfo FromRecord(const uint8_t* record);
    bool IsPcie() const { return kind == 1 && hostInterface == kHostInterfacePcie; }
    // Kind 2 carries the number; kind 1 a configuration code that maps to
    // it; any other kind gives 0.
    uint32_t CompositionNumber() const;
};

// Kind 1 configuration codes and their composition numbers; 0 for others.
uint32_t CompositionFromConfigurationCode(uint32_t code);

}  // namespace wexal::reports
