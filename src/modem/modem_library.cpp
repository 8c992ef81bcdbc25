#include "modem/modem_library.h"

#include <cstring>

#include "common/toolbox/toolboxdebug.h"
#include "platform/dynamic_library.h"

namespace wexal::modem {

// One row per operation: the export name and its ordinal in GobiApi.dll
// (0 for the three operations the library exports by name only).
#define WEXAL_MODEM_OPERATIONS(X)            \
    X(QCWWAN2kEnumerateDevices, 82)          \
    X(QCWWAN2kConnect, 81)                   \
    X(QCWWANDisconnect, 85)                  \
    X(VelWWANConnect, 307)                   \
    X(QCWWANGetConnectedDeviceID, 86)        \
    X(GetSerialNumbers, 56)                  \
    X(UIMGetICCID, 139)                      \
    X(GetManufacturer, 36)                   \
    X(GetHardwareRevision, 27)               \
    X(GetModelID, 41)                        \
    X(GetVoiceNumber, 64)                    \
    X(GetFirmwareRevisions, 26)              \
    X(GetCompositionInfo, 392)               \
    X(GetFirmwareInfo, 24)                   \
    X(GetPower, 50)                          \
    X(SetPower, 120)                         \
    X(VelGetSignalStrengthInfo, 223)         \
    X(VelNasGetRssiFtm, 0)                   \
    X(VelNasGetAntennaSelection, 0)          \
    X(VelNasSetAntennaSelection, 0)          \
    X(SarAccessBegin, 394)                   \
    X(SarAccessEnd, 395)                     \
    X(GetSarBackoff, 338)                    \
    X(SetSarBackoff, 339)                    \
    X(VelUIMChangePin, 312)                  \
    X(UIMChangePin, 136)                     \
    X(VelSetUsbCompExt, 393)                 \
    X(ResetDevice, 166)                      \
    X(VelGetCrashInfo, 325)

namespace {
enum OperationIndex {
#define WEXAL_INDEX(name, ordinal) k##name,
    WEXAL_MODEM_OPERATIONS(WEXAL_INDEX)
#undef WEXAL_INDEX
    kOperationCount
};

struct OperationInfo {
    const char* name;
    unsigned ordinal;
};

constexpr OperationInfo kOperations[] = {
#define WEXAL_INFO(name, ordinal) {#name, ordinal},
    WEXAL_MODEM_OPERATIONS(WEXAL_INFO)
#undef WEXAL_INFO
};

// The library's calling convention is the C default; every argument takes one
// machine word, every result is a uint32.
template <class F>
F As(void* address) {
    F function;
    static_assert(sizeof function == sizeof address, "function and data pointers differ in size");
    std::memcpy(&function, &address, sizeof function);
    return function;
}

std::string ChooseLibraryFile() {
    std::string file = platform::GetEnvironment("WEXAL_MODEM_LIBRARY");
    return file.empty() ? platform::DefaultModemLibraryName() : file;
}
}  // namespace

struct ModemLibrary::Operation {
    bool resolved = false;
    void* address = nullptr;
};

ModemLibrary::ModemLibrary() : ModemLibrary(ChooseLibraryFile()) {}

ModemLibrary::ModemLibrary(std::string file)
    : file_(std::move(file)), operations_(new Operation[kOperationCount]) {}

ModemLibrary::~ModemLibrary() = default;

void* ModemLibrary::Find(Operation& operation) {
    if (operation.resolved) return operation.address;
    operation.resolved = true;
    if (!loadTried_) {
        loadTried_ = true;
        std::string error;
        library_ = platform::LoadDynamicLibrary(file_, &error);
        if (!library_) {
            TbdTrace(TBDCT_ALWAYS, TBDML_ERROR, L"Unable to load the modem library %S: %S", file_, error);
        }
    }
    const size_t index = static_cast<size_t>(&operation - operations_.get());
    if (library_) {
        operation.address = library_->Resolve(kOperations[index].name, kOperations[index].ordinal);
        if (operation.address == nullptr) {
            TbdTrace(TBDCT_ALWAYS, TBDML_ERROR, L"The modem library %S lacks the operation %S (ordinal %u)", file_,
                     kOperations[index].name, kOperations[index].ordinal);
        }
    }
    return operation.address;
}

#define WEXAL_CALL(name, signature, ...)                                      \
    void* address = Find(operations_[k##name]);                               \
    if (address == nullptr) return kOperationUnavailable;                     \
    return As<uint32_t(*) signature>(address)(__VA_ARGS__)

uint32_t ModemLibrary::QCWWAN2kEnumerateDevices(uint8_t* count, uint8_t* entries) {
    WEXAL_CALL(QCWWAN2kEnumerateDevices, (uint8_t*, uint8_t*), count, entries);
}
uint32_t ModemLibrary::QCWWAN2kConnect(const char* path, const char* key) {
    WEXAL_CALL(QCWWAN2kConnect, (const char*, const char*), path, key);
}
uint32_t ModemLibrary::QCWWANDisconnect() { WEXAL_CALL(QCWWANDisconnect, ()); }
uint32_t ModemLibrary::VelWWANConnect(uint32_t param, uint32_t* mask) {
    WEXAL_CALL(VelWWANConnect, (uint32_t, uint32_t*), param, mask);
}
uint32_t ModemLibrary::QCWWANGetConnectedDeviceID(uint32_t size, char* buffer) {
    WEXAL_CALL(QCWWANGetConnectedDeviceID, (uint32_t, char*), size, buffer);
}
uint32_t ModemLibrary::GetSerialNumbers(uint32_t serialSize, char* serial, uint32_t imeiSize, char* imei,
                                        uint32_t meidSize, char* meid) {
    WEXAL_CALL(GetSerialNumbers, (uint32_t, char*, uint32_t, char*, uint32_t, char*), serialSize, serial, imeiSize,
               imei, meidSize, meid);
}
uint32_t ModemLibrary::UIMGetICCID(uint32_t size, char* buffer) {
    WEXAL_CALL(UIMGetICCID, (uint32_t, char*), size, buffer);
}
uint32_t ModemLibrary::GetManufacturer(uint32_t size, char* buffer) {
    WEXAL_CALL(GetManufacturer, (uint32_t, char*), size, buffer);
}
uint32_t ModemLibrary::GetHardwareRevision(uint32_t size, char* buffer) {
    WEXAL_CALL(GetHardwareRevision, (uint32_t, char*), size, buffer);
}
uint32_t ModemLibrary::GetModelID(uint32_t size, char* buffer) {
    WEXAL_CALL(GetModelID, (uint32_t, char*), size, buffer);
}
uint32_t ModemLibrary::GetVoiceNumber(uint32_t voiceSize, char* voice, uint32_t minSize, char* min) {
    WEXAL_CALL(GetVoiceNumber, (uint32_t, char*, uint32_t, char*), voiceSize, voice, minSize, min);
}
uint32_t ModemLibrary::GetFirmwareRevisions(uint32_t firmwareSize, char* firmware, uint32_t bootSize, char* boot,
                                            uint32_t priSize, char* pri) {
    WEXAL_CALL(GetFirmwareRevisions, (uint32_t, char*, uint32_t, char*, uint32_t, char*), firmwareSize, firmware,
               bootSize, boot, priSize, pri);
}
uint32_t ModemLibrary::GetCompositionInfo(uint8_t* record) {
    WEXAL_CALL(GetCompositionInfo, (uint8_t*), record);
}
uint32_t ModemLibrary::GetFirmwareInfo(uint32_t* firmwareId, uint32_t* technology, uint32_t* carrier,
                                       uint32_t* region, uint32_t* gps) {
    WEXAL_CALL(GetFirmwareInfo, (uint32_t*, uint32_t*, uint32_t*, uint32_t*, uint32_t*), firmwareId, technology,
               carrier, region, gps);
}
uint32_t ModemLibrary::GetPower(uint32_t* mode) { WEXAL_CALL(GetPower, (uint32_t*), mode); }
uint32_t ModemLibrary::SetPower(uint32_t mode) { WEXAL_CALL(SetPower, (uint32_t), mode); }
uint32_t ModemLibrary::VelGetSignalStrengthInfo(int8_t* cdmaRssi, int32_t* cdmaEcio, int8_t* hdrRssi,
                                                int32_t* hdrEcio, int32_t* hdrSinr, int32_t* hdrIo, int8_t* gsmRssi,
                                                int8_t* wcdmaRssi, int32_t* wcdmaEcio, int8_t* lteRssi,
                                                int8_t* lteRsrq, int32_t* lteRsrp, int32_t* lteSnr) {
    WEXAL_CALL(VelGetSignalStrengthInfo,
               (int8_t*, int32_t*, int8_t*, int32_t*, int32_t*, int32_t*, int8_t*, int8_t*, int32_t*, int8_t*,
                int8_t*, int32_t*, int32_t*),
               cdmaRssi, cdmaEcio, hdrRssi, hdrEcio, hdrSinr, hdrIo, gsmRssi, wcdmaRssi, wcdmaEcio, lteRssi, lteRsrq,
               lteRsrp, lteSnr);
}
uint32_t ModemLibrary::VelNasGetRssiFtm(uint32_t antenna, uint32_t mode, uint32_t band, int32_t channel,
                                        uint32_t bandwidth, uint32_t* rssi) {
    WEXAL_CALL(VelNasGetRssiFtm, (uint32_t, uint32_t, uint32_t, int32_t, uint32_t, uint32_t*), antenna, mode, band,
               channel, bandwidth, rssi);
}
uint32_t ModemLibrary::VelNasGetAntennaSelection(uint8_t* table, uint32_t band) {
    WEXAL_CALL(VelNasGetAntennaSelection, (uint8_t*, uint32_t), table, band);
}
uint32_t ModemLibrary::VelNasSetAntennaSelection(uint8_t* table, uint8_t* result1, uint8_t* result2) {
    WEXAL_CALL(VelNasSetAntennaSelection, (uint8_t*, uint8_t*, uint8_t*), table, result1, result2);
}
uint32_t ModemLibrary::SarAccessBegin() { WEXAL_CALL(SarAccessBegin, ()); }
uint32_t ModemLibrary::SarAccessEnd() { WEXAL_CALL(SarAccessEnd, ()); }
uint32_t ModemLibrary::GetSarBackoff(uint32_t tech, uint32_t band, uint32_t state, uint32_t modulation, uint32_t slot,
                                     uint32_t* backoff) {
    WEXAL_CALL(GetSarBackoff, (uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t*), tech, band, state,
               modulation, slot, backoff);
}
uint32_t ModemLibrary::SetSarBackoff(uint32_t tech, uint32_t band, uint32_t state, uint32_t modulation, uint32_t slot,
                                     uint32_t backoff) {
    WEXAL_CALL(SetSarBackoff, (uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t), tech, band, state,
               modulation, slot, backoff);
}
uint32_t ModemLibrary::VelUIMChangePin(uint8_t* session, uint8_t* change, uint8_t* result) {
    WEXAL_CALL(VelUIMChangePin, (uint8_t*, uint8_t*, uint8_t*), session, change, result);
}
uint32_t ModemLibrary::UIMChangePin(uint32_t pinId, const char* oldPin, const char* newPin, uint32_t* verifyLeft,
                                    uint32_t* unblockLeft) {
    WEXAL_CALL(UIMChangePin, (uint32_t, const char*, const char*, uint32_t*, uint32_t*), pinId, oldPin, newPin,
               verifyLeft, unblockLeft);
}
uint32_t ModemLibrary::VelSetUsbCompExt(uint32_t composition) {
    WEXAL_CALL(VelSetUsbCompExt, (uint32_t), composition);
}
uint32_t ModemLibrary::ResetDevice() { WEXAL_CALL(ResetDevice, ()); }
uint32_t ModemLibrary::VelGetCrashInfo(uint8_t* present, uint32_t* count, uint8_t* records, uint8_t* unused) {
    WEXAL_CALL(VelGetCrashInfo, (uint8_t*, uint32_t*, uint8_t*, uint8_t*), present, count, records, unused);
}

#undef WEXAL_CALL

}  // namespace wexal::modem
