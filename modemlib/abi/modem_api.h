// The operations the tool needs from the modem vendor's library, as one
// interface: the tool calls the loaded library through it (ModemLibrary), the
// simulated and Linux libraries implement it, and the unit tests fake it.
// Every operation returns a 32-bit result code, 0 for success. Strings are
// 8-bit. The operations themselves are listed in modem_operations.def.
#pragma once

#include <cstdint>

namespace wexal::modem {

// Sizes of the records exchanged with the library.
constexpr uint32_t kDeviceListEntries = 3;
constexpr uint32_t kDevicePathSize = 256;
constexpr uint32_t kDeviceKeySize = 16;
constexpr uint32_t kDeviceEntrySize = kDevicePathSize + kDeviceKeySize;  // 272
constexpr uint32_t kStringBufferSize = 255;
constexpr uint32_t kCompositionRecordSize = 1024;
constexpr uint32_t kAntennaSelectionTableSize = 705;
constexpr uint32_t kCrashRecordCount = 4;
constexpr uint32_t kCrashRecordSize = 2311;

// Result code of an operation the loaded library does not provide (or of
// every operation when the library could not be loaded).
constexpr uint32_t kOperationUnavailable = 0xFFFFFFFFu;

class ModemApi {
public:
    virtual ~ModemApi() = default;

#define WEXAL_MODEM_OPERATION(name, ordinal, parameters, arguments) virtual uint32_t name parameters = 0;
#include "abi/modem_operations.def"
};

}  // namespace wexal::modem
