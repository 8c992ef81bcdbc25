// Firmware-table double: serves a raw SMBIOS data block (header + table) and
// reads 8-bit strings as Latin-1, one character per byte, so tests know
// exactly what each byte becomes. Failures of either call can be scripted.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/firmware_table.h"

namespace wexal::fakes {

class FakeFirmwareTable : public platform::FirmwareTable {
public:
    FakeFirmwareTable() = default;
    explicit FakeFirmwareTable(std::vector<uint8_t> rawData) : raw(std::move(rawData)) {}

    uint32_t GetSystemFirmwareTable(uint32_t providerSignature, uint32_t tableId, void* buffer,
                                    uint32_t bufferSize) override {
        ++tableCalls;
        lastProvider = providerSignature;
        lastTableId = tableId;
        const bool sizeQuery = buffer == nullptr;
        const std::optional<uint32_t>& scripted = sizeQuery ? sizeCallResult : dataCallResult;
        if (scripted) {
            lastError = scriptedError;
            return *scripted;
        }
        const auto needed = static_cast<uint32_t>(raw.size());
        if (sizeQuery || bufferSize < needed) {
            lastError = platform::kFirmwareErrorInsufficientBuffer;
            return needed;
        }
        std::copy(raw.begin(), raw.end(), static_cast<uint8_t*>(buffer));
        return needed;
    }

    uint32_t LastError() override { return lastError; }

    int32_t AnsiToWide(const char* bytes, int32_t count, wchar_t* out, int32_t capacity) override {
        if (failConversion) {
            lastError = platform::kFirmwareErrorNoUnicodeTranslation;
            return 0;
        }
        if (bytes == nullptr || out == nullptr || count <= 0 || capacity <= 0) {
            lastError = platform::kFirmwareErrorInvalidParameter;
            return 0;
        }
        if (count > capacity) {
            lastError = platform::kFirmwareErrorInsufficientBuffer;
            return 0;
        }
        for (int32_t i = 0; i < count; ++i) out[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]));
        return count;
    }

    std::vector<uint8_t> raw;
    // When set, the size query (no buffer) or the data call returns this value
    // and LastError() gives scriptedError.
    std::optional<uint32_t> sizeCallResult;
    std::optional<uint32_t> dataCallResult;
    uint32_t scriptedError = 0;
    bool failConversion = false;

    int tableCalls = 0;
    uint32_t lastProvider = 0;
    uint32_t lastTableId = 0xFFFFFFFF;
    uint32_t lastError = 0;
};

}  // namespace wexal::fakes
