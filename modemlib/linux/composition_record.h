// The composition record GetCompositionInfo fills (the caller passes 1024
// zero-filled bytes). Two kinds exist: kind 2 carries a USB composition
// number in the byte at offset 8; kind 1 describes the host interface
// (offset 12, 5 meaning PCIe) with a configuration code at offset 16.
#pragma once

#include <cstdint>

namespace wexal::qmi {

constexpr uint32_t kCompositionKindInterface = 1;
constexpr uint32_t kCompositionKindUsb = 2;
constexpr uint32_t kHostInterfacePcie = 5;

// A USB modem: kind 2 with the composition the modem reports (the vendor
// extension DMS 0x555B numbers compositions as the tool does: 6, 8 to 12).
void WriteUsbComposition(uint8_t* record, uint8_t composition);

// A PCIe modem: kind 1, host interface 5. PCIe modules have no USB
// composition, so the configuration code stays 0.
void WritePcieAttachment(uint8_t* record);

}  // namespace wexal::qmi
