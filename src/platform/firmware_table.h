// Firmware-table port: the host's raw SMBIOS data in the layout the Windows
// firmware-table provider 'RSMB' returns (RawSMBIOSData: calling method,
// major and minor version, DMI revision, 32-bit table length, then the
// structure table), and the decoding of the table's 8-bit strings.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace wexal::platform {

// 'RSMB' as the provider signature the firmware-table service expects.
constexpr uint32_t kRawSmbiosProvider = 0x52534D42;

// Win32 error numbers the port reports through LastError().
constexpr uint32_t kFirmwareErrorInvalidFunction = 1;     // ERROR_INVALID_FUNCTION
constexpr uint32_t kFirmwareErrorFileNotFound = 2;        // ERROR_FILE_NOT_FOUND
constexpr uint32_t kFirmwareErrorAccessDenied = 5;        // ERROR_ACCESS_DENIED
constexpr uint32_t kFirmwareErrorGeneralFailure = 31;     // ERROR_GEN_FAILURE
constexpr uint32_t kFirmwareErrorInvalidParameter = 87;   // ERROR_INVALID_PARAMETER
constexpr uint32_t kFirmwareErrorInsufficientBuffer = 122;// ERROR_INSUFFICIENT_BUFFER
constexpr uint32_t kFirmwareErrorNoUnicodeTranslation = 1113; // ERROR_NO_UNICODE_TRANSLATION

// What a host without a firmware-table service (Linux) hands over of its
// SMBIOS data, for the SMBIOS reader to put the raw data together from: the
// entry point and the structure table as the kernel exports them, and the
// identity strings the kernel decoded from the table, which every user may
// read where the table itself is readable by root only.
struct FirmwareSources {
    std::string entryPoint;  // the entry point's bytes; empty when unreadable
    std::string table;       // the structure table's bytes; empty when unreadable
    uint32_t tableError = 0; // why the table is empty, as a Win32 error number
    std::map<std::string, std::string> identity;  // attribute name -> text
};

class FirmwareTable {
public:
    virtual ~FirmwareTable() = default;

    // GetSystemFirmwareTable: with no buffer, or one too small, returns the
    // size the data needs; with a buffer large enough, copies the data and
    // returns its size. 0 means failure; LastError() then says why.
    virtual uint32_t GetSystemFirmwareTable(uint32_t providerSignature, uint32_t tableId, void* buffer,
                                            uint32_t bufferSize) = 0;

    // The error of the last call that failed, as GetLastError gives it.
    virtual uint32_t LastError() = 0;

    // Fills *sources and returns true on a host that hands over the pieces
    // instead of answering GetSystemFirmwareTable itself; false elsewhere.
    virtual bool ReadSources(FirmwareSources* sources) { return false; }

    // MultiByteToWideChar(CP_ACP, 0, ...): SMBIOS strings carry no encoding
    // of their own, so each host reads them in its ANSI code page (Linux: the
    // locale's encoding, bytes not valid there taken one by one). Writes at
    // most `capacity` characters, no terminator added; returns the count
    // written, or 0 on failure (count or capacity not positive, output does
    // not fit) with LastError() set.
    virtual int32_t AnsiToWide(const char* bytes, int32_t count, wchar_t* out, int32_t capacity) = 0;
};

// The real firmware of this machine: GetSystemFirmwareTable on Windows; on
// Linux the sources in the sysfs under $WEXAL_SYSFS_ROOT (when set and not
// empty) or /sys, which smbios::AssembledFirmwareTable puts together.
std::unique_ptr<FirmwareTable> CreateFirmwareTable();

}  // namespace wexal::platform
