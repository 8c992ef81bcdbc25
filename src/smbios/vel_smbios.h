// CVelSmbios: reads the host's SMBIOS structure table once and answers
// questions about it as text: the string a string field points to, or a
// byte field written in decimal or hexadecimal.
//
// Every question follows the two-call size protocol the report relies on:
// first with no buffer (the length variable receives the answer's length in
// characters), then with a zero-filled buffer of length + 1 characters and
// the length variable set to that capacity.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/firmware_table.h"
#include "smbios/smbios_trace.h"

namespace wexal::smbios {

class CVelSmbios {
public:
    explicit CVelSmbios(platform::FirmwareTable& firmware, TraceOutput& trace = ProcessLog());
    ~CVelSmbios();
    CVelSmbios(const CVelSmbios&) = delete;
    CVelSmbios& operator=(const CVelSmbios&) = delete;

    // Reads the raw table and indexes its structures by type.
    bool Init();
    // Frees the table; every later question fails without a trace.
    void Release();

    bool GetSmbiosString(uint8_t structureType, uint8_t fieldOffset, wchar_t* text, uint32_t* length);
    bool GetSmbiosValue(uint8_t structureType, uint8_t fieldOffset, wchar_t* text, uint32_t* length,
                        int32_t radix);

    bool GetSystemManufacturer(wchar_t* text, uint32_t* length);
    bool GetSystemFamily(wchar_t* text, uint32_t* length);
    bool GetSystemProductName(wchar_t* text, uint32_t* length);
    bool GetSystemSkuNumber(wchar_t* text, uint32_t* length);
    bool GetBiosVendor(wchar_t* text, uint32_t* length);
    bool GetBiosVersion(wchar_t* text, uint32_t* length);
    bool GetBiosMajorRelease(wchar_t* text, uint32_t* length);
    bool GetBiosMinorRelease(wchar_t* text, uint32_t* length);
    bool GetEnclosureType(wchar_t* text, uint32_t* length);
    bool GetBaseboardManufacturer(wchar_t* text, uint32_t* length);
    bool GetBaseboardProduct(wchar_t* text, uint32_t* length);

    struct Question;

private:
    struct StructureEntry {
        bool bPresent = false;
        uint16_t wHandle = 0;
        uint8_t bFormattedLength = 0;
        uint32_t dwTotalLength = 0;
        const uint8_t* pStructure = nullptr;
    };
    struct FreeBuffer {
        void operator()(uint8_t* p) const { std::free(p); }
    };

    void IndexTable(uint32_t dataSize);
    // The indexed structure of the type, or null after the failure's trace line
    // (none when there is no table at all).
    const StructureEntry* FindStructure(uint8_t structureType, const uint32_t* length, const wchar_t* method);
    bool GetStringInfo(const StructureEntry& entry, uint8_t fieldOffset, wchar_t* text, uint32_t* length);
    bool Ask(const Question& question, wchar_t* text, uint32_t* length);

    platform::FirmwareTable& firmware_;
    TraceOutput& trace_;
    std::unique_ptr<uint8_t, FreeBuffer> pSmbiosData_;
    std::array<StructureEntry, 256> structures_{};
};

}  // namespace wexal::smbios
