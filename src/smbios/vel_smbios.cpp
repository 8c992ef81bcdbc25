#include "smbios/vel_smbios.h"

#include <algorithm>
#include <string>

#include "common/toolbox/toolboxdebug.h"
#include "smbios/raw_smbios.h"

namespace wexal::smbios {

struct CVelSmbios::Question {
    uint8_t structureType;
    uint8_t fieldOffset;
    int32_t radix;                 // 0 for a string field
    const wchar_t* answerLine;     // traced with the text
    const wchar_t* sizeLine;       // traced with the length of a size query; none for byte fields
};

namespace {

constexpr wchar_t kInit[] = L"CVelSmbios::Init";
constexpr wchar_t kGetSmbiosString[] = L"CVelSmbios::GetSmbiosString";
constexpr wchar_t kGetStringInfo[] = L"CVelSmbios::GetStringInfo";
constexpr wchar_t kGetSmbiosValue[] = L"CVelSmbios::GetSmbiosValue";
constexpr wchar_t kTypeMissing[] = L"%s: Failed to retrieve manufacturer string because type %d SMBIOS info not exist";
constexpr wchar_t kNullLength[] = L"%s: NULL string length pointer, error out";

// The text of a byte the way _itow_s writes it: lower-case digits, no
// prefix, no leading zeros. 8 binary digits and the terminator fit in 9.
constexpr size_t kValueTextSize = 9;
bool ByteToText(uint8_t value, int32_t radix, wchar_t (&out)[kValueTextSize]) {
    if (radix < 2 || radix > 36) return false;
    wchar_t reversed[kValueTextSize] = {};
    size_t count = 0;
    unsigned rest = value;
    do {
        const unsigned digit = rest % static_cast<unsigned>(radix);
        reversed[count++] = static_cast<wchar_t>(digit < 10 ? L'0' + digit : L'a' + (digit - 10));
        rest /= static_cast<unsigned>(radix);
    } while (rest != 0);
    for (size_t i = 0; i < count; ++i) out[i] = reversed[count - 1 - i];
    out[count] = L'\0';
    return true;
}

size_t BoundedLength(const wchar_t* text, size_t capacity) {
    size_t n = 0;
    while (n < capacity && text[n] != L'\0') ++n;
    return n;
}

int32_t AsInt32(uint32_t value) { return static_cast<int32_t>(std::min<uint32_t>(value, INT32_MAX)); }

}  // namespace

CVelSmbios::CVelSmbios(platform::FirmwareTable& firmware, TraceOutput& trace) : firmware_(firmware), trace_(trace) {}

CVelSmbios::~CVelSmbios() { Release(); }

void CVelSmbios::Release() {
    pSmbiosData_.reset();
    structures_ = {};
}

bool CVelSmbios::Init() {
    Release();
    const uint32_t size = firmware_.GetSystemFirmwareTable(platform::kRawSmbiosProvider, 0, nullptr, 0);
    if (size == 0) {
        trace_(TBCT_INFO, TBDML_ERROR, L"%s: GetSystemFirmwareTable failed to get SMBIOS buffer length, GLE: %d",
               kInit, static_cast<int32_t>(firmware_.LastError()));
        return false;
    }
    // Zero-filled, so bytes the firmware does not write read as an empty table.
    pSmbiosData_.reset(static_cast<uint8_t*>(std::calloc(size, 1)));
    if (!pSmbiosData_) {
        trace_(TBCT_INFO, TBDML_ERROR, L"%s: Failed to allocate heap memory for SMBIOS data", kInit);
        return false;
    }
    const uint32_t copied = firmware_.GetSystemFirmwareTable(platform::kRawSmbiosProvider, 0, pSmbiosData_.get(), size);
    // A result above the size means the table grew between the calls and
    // nothing was copied: the buffer holds no table.
    if (copied == 0 || copied > size) {
        trace_(TBCT_INFO, TBDML_ERROR, L"%s: GetSystemFirmwareTable failed to get SMBIOS buffer data, GLE: %d", kInit,
               static_cast<int32_t>(firmware_.LastError()));
        return false;
    }
    IndexTable(copied);
    return true;
}

// Records each whole structure. A header that does not fit, a length byte
// below the header's own size, a formatted area or a string set that runs
// past the data ends the walk: what follows cannot be located.
void CVelSmbios::IndexTable(uint32_t dataSize) {
    if (dataSize < kRawHeaderSize) return;
    const uint8_t* raw = pSmbiosData_.get();
    const uint32_t declared = static_cast<uint32_t>(raw[4]) | static_cast<uint32_t>(raw[5]) << 8 |
                              static_cast<uint32_t>(raw[6]) << 16 | static_cast<uint32_t>(raw[7]) << 24;
    const size_t end = std::min<size_t>(declared, dataSize - kRawHeaderSize);
    const uint8_t* table = raw + kRawHeaderSize;
    constexpr size_t kHeaderSize = 4;

    size_t offset = 0;
    while (offset < end) {
        if (end - offset < kHeaderSize) break;
        const uint8_t* structure = table + offset;
        const uint8_t formattedLength = structure[1];
        if (formattedLength < kHeaderSize || formattedLength > end - offset) break;
        size_t p = offset + formattedLength;
        while (p + 1 < end && !(table[p] == 0 && table[p + 1] == 0)) ++p;
        if (p + 1 >= end) break;
        const size_t totalLength = p - offset + 2;

        StructureEntry& entry = structures_[structure[0]];
        entry.bPresent = true;
        entry.bFormattedLength = formattedLength;
        entry.dwTotalLength = static_cast<uint32_t>(totalLength);
        entry.wHandle = static_cast<uint16_t>(structure[2] | structure[3] << 8);
        entry.pStructure = structure;
        offset += totalLength;
    }
}

const CVelSmbios::StructureEntry* CVelSmbios::FindStructure(uint8_t structureType, const uint32_t* length,
                                                            const wchar_t* method) {
    if (!pSmbiosData_) return nullptr;
    const StructureEntry& entry = structures_[structureType];
    if (!entry.bPresent) {
        trace_(TBCT_INFO, TBDML_ERROR, kTypeMissing, method, static_cast<int32_t>(structureType));
        return nullptr;
    }
    if (length == nullptr) {
        trace_(TBCT_INFO, TBDML_ERROR, kNullLength, method);
        return nullptr;
    }
    return &entry;
}

bool CVelSmbios::GetSmbiosString(uint8_t structureType, uint8_t fieldOffset, wchar_t* text, uint32_t* length) {
    const StructureEntry* entry = FindStructure(structureType, length, kGetSmbiosString);
    return entry != nullptr && GetStringInfo(*entry, fieldOffset, text, length);
}

bool CVelSmbios::GetStringInfo(const StructureEntry& entry, uint8_t fieldOffset, wchar_t* text, uint32_t* length) {
    if (entry.pStructure == nullptr) {
        trace_(TBCT_INFO, TBDML_ERROR, L"%s: NULL data pointer, error out", kGetStringInfo);
        return false;
    }
    // A field past the formatted area belongs to a later SMBIOS version than
    // the firmware's: the structure has no such string (the bytes there are
    // the string set itself).
    if (fieldOffset >= entry.bFormattedLength) return false;
    const uint8_t wanted = entry.pStructure[fieldOffset];
    const uint8_t* strings = entry.pStructure + entry.bFormattedLength;
    const uint32_t setSize = entry.dwTotalLength - entry.bFormattedLength;

    uint32_t number = 1;
    uint32_t start = 0;
    uint32_t stringLength = 0;
    bool found = false;
    for (uint32_t i = 0; i < setSize; ++i) {
        if (strings[i] != 0) {
            ++stringLength;
            continue;
        }
        if (number == wanted) {
            found = true;
            break;
        }
        ++number;
        start = i + 1;
        stringLength = 0;
    }
    if (!found) return false;

    if (text == nullptr) {
        *length = stringLength;
        return true;
    }
    const uint32_t capacity = *length;
    std::fill(text, text + capacity, L'\0');
    const char* bytes = reinterpret_cast<const char*>(strings + start);
    if (capacity > stringLength) {
        if (firmware_.AnsiToWide(bytes, AsInt32(stringLength), text, AsInt32(capacity)) > 0) {
            *length = stringLength;
            return true;
        }
    } else if (firmware_.AnsiToWide(bytes, AsInt32(capacity), text, AsInt32(capacity)) > 0) {
        trace_(TBCT_INFO, TBDML_INFORMATION, L"%s: pString buffer too small, %d bytes copied", kGetStringInfo,
               AsInt32(capacity));
        return true;
    }
    trace_(TBCT_INFO, TBDML_ERROR, L"%s: MultiByteToWideChar failed, GLE: %d", kGetStringInfo,
           static_cast<int32_t>(firmware_.LastError()));
    return false;
}

bool CVelSmbios::GetSmbiosValue(uint8_t structureType, uint8_t fieldOffset, wchar_t* text, uint32_t* length,
                                int32_t radix) {
    const StructureEntry* found = FindStructure(structureType, length, kGetSmbiosValue);
    if (found == nullptr) return false;
    const StructureEntry& entry = *found;
    // Not in this structure's version (an SMBIOS 2.3 BIOS structure has no
    // release numbers): the bytes there are strings, not the value.
    if (fieldOffset >= entry.bFormattedLength) return false;
    const uint8_t value = entry.pStructure[fieldOffset];
    wchar_t digits[kValueTextSize] = {};
    if (!ByteToText(value, radix, digits)) {
        trace_(TBCT_INFO, TBDML_ERROR, L"%s: Failed to convert %d to wchar string", kGetSmbiosValue,
               static_cast<int32_t>(value));
        return false;
    }
    const uint32_t digitCount = static_cast<uint32_t>(BoundedLength(digits, kValueTextSize));
    if (text != nullptr) {
        const uint32_t capacity = *length;
        std::fill(text, text + capacity, L'\0');
        // Room for the terminator too, or the answer is refused: an
        // unterminated number would be read past its buffer.
        if (capacity <= digitCount) {
            trace_(TBCT_INFO, TBDML_ERROR, L"%s: Buffer too small, %d characters needed", kGetSmbiosValue,
                   static_cast<int32_t>(digitCount + 1));
            return false;
        }
        std::copy(digits, digits + digitCount + 1, text);
    }
    *length = digitCount;
    return true;
}

bool CVelSmbios::Ask(const Question& question, wchar_t* text, uint32_t* length) {
    const uint32_t capacity = length != nullptr ? *length : 0;
    const bool answered =
        question.radix == 0
            ? GetSmbiosString(question.structureType, question.fieldOffset, text, length)
            : GetSmbiosValue(question.structureType, question.fieldOffset, text, length, question.radix);
    if (!answered) return false;
    if (text != nullptr) {
        // A buffer filled to its capacity has no terminator: trace only what it holds.
        const std::wstring answer(text, BoundedLength(text, capacity));
        trace_(TBCT_INFO, TBDML_INFORMATION, question.answerLine, answer);
    } else if (question.sizeLine != nullptr) {
        trace_(TBCT_INFO, TBDML_INFORMATION, question.sizeLine, AsInt32(*length));
    }
    return true;
}

namespace {
using Question = CVelSmbios::Question;
constexpr Question kSystemManufacturer{1, 0x04, 0, L"SMBIOS manufacturer string: %s",
                                       L"SMBIS manufacturer string required length: %d characters"};
constexpr Question kSystemFamily{1, 0x1A, 0, L"SMBIOS family string: %s",
                                 L"SMBIS family string required length: %d characters"};
constexpr Question kSystemProductName{1, 0x05, 0, L"SMBIOS product name string: %s",
                                      L"SMBIS product name string required length: %d characters"};
constexpr Question kSystemSkuNumber{1, 0x19, 0, L"SMBIOS SKU number string: %s",
                                    L"SMBIS SKU number string required length: %d characters"};
constexpr Question kBiosVendor{0, 0x04, 0, L"SMBIOS BIOS vendor string: %s",
                               L"SMBIS BIOS vendor string required length: %d characters"};
constexpr Question kBiosVersion{0, 0x05, 0, L"SMBIOS BIOS version string: %s",
                                L"SMBIS BIOS version string required length: %d characters"};
constexpr Question kBiosMajorRelease{0, 0x14, 10, L"SMBIOS BIOS major release string: %s", nullptr};
constexpr Question kBiosMinorRelease{0, 0x15, 10, L"SMBIOS BIOS minor release string: %s", nullptr};
constexpr Question kEnclosureType{3, 0x05, 16, L"SMBIOS enclosure type: %s", nullptr};
constexpr Question kBaseboardManufacturer{2, 0x04, 0, L"SMBIOS baseboard manufacturer string: %s",
                                          L"SMBIS baseboard manufacturer string required length: %d characters"};
constexpr Question kBaseboardProduct{2, 0x05, 0, L"SMBIOS baseboard product string: %s",
                                     L"SMBIS baseboard product string required length: %d characters"};
}  // namespace

bool CVelSmbios::GetSystemManufacturer(wchar_t* text, uint32_t* length) { return Ask(kSystemManufacturer, text, length); }
bool CVelSmbios::GetSystemFamily(wchar_t* text, uint32_t* length) { return Ask(kSystemFamily, text, length); }
bool CVelSmbios::GetSystemProductName(wchar_t* text, uint32_t* length) { return Ask(kSystemProductName, text, length); }
bool CVelSmbios::GetSystemSkuNumber(wchar_t* text, uint32_t* length) { return Ask(kSystemSkuNumber, text, length); }
bool CVelSmbios::GetBiosVendor(wchar_t* text, uint32_t* length) { return Ask(kBiosVendor, text, length); }
bool CVelSmbios::GetBiosVersion(wchar_t* text, uint32_t* length) { return Ask(kBiosVersion, text, length); }
bool CVelSmbios::GetBiosMajorRelease(wchar_t* text, uint32_t* length) { return Ask(kBiosMajorRelease, text, length); }
bool CVelSmbios::GetBiosMinorRelease(wchar_t* text, uint32_t* length) { return Ask(kBiosMinorRelease, text, length); }
bool CVelSmbios::GetEnclosureType(wchar_t* text, uint32_t* length) { return Ask(kEnclosureType, text, length); }
bool CVelSmbios::GetBaseboardManufacturer(wchar_t* text, uint32_t* length) {
    return Ask(kBaseboardManufacturer, text, length);
}
bool CVelSmbios::GetBaseboardProduct(wchar_t* text, uint32_t* length) { return Ask(kBaseboardProduct, text, length); }

}  // namespace wexal::smbios
