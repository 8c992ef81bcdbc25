// Firmware-table port: the host's raw SMBIOS data in the layout the Windows
// firmware-table provider 'RSMB' returns (RawSMBIOSData: calling method,
// major and minor version, DMI revision, 32-bit table length, then the
// structure table), and the decoding of the table's 8-bit strings.
#pragma once

#include <cstdint>
#include <memory>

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

    // MultiByteToWideChar(CP_ACP, 0, ...): SMBIOS strings carry no encoding
    // of their own, so each host reads them in its ANSI code page (Linux: the
    // locale's encoding, bytes not valid there taken one by one). Writes at
    // most `capacity` characters, no terminator added; returns the count
    // written, or 0 on failure (count or capacity not positive, output does
    // not fit) with LastError() set.
    virtual int32_t AnsiToWide(const char* bytes, int32_t count, wchar_t* out, int32_t capacity) = 0;
};

// The real firmware of this machine: GetSystemFirmwareTable on Windows; on
// Linux the sysfs under $WEXAL_SYSFS_ROOT (when set and not empty) or /sys.
std::unique_ptr<FirmwareTable> CreateFirmwareTable();

}  // namespace wexal::platform
