#include "modem/modem_library.h"

#include <vector>

#include "common/toolbox/toolboxdebug.h"
#include "modem/call_gate.h"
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

}  // namespace

struct ModemLibrary::Operation {
    bool resolved = false;
    void* address = nullptr;
};

ModemLibrary::ModemLibrary() : ModemLibrary(platform::GetEnvironment("WEXAL_MODEM_LIBRARY")) {
    // Only the default library gives way to the fallbacks: a library named
    // by WEXAL_MODEM_LIBRARY is that library or none.
    if (file_.empty()) {
        file_ = platform::DefaultModemLibraryName();
        tryFallbacks_ = true;
    }
}

ModemLibrary::ModemLibrary(std::wstring file)
    : file_(std::move(file)), operations_(new Operation[kOperationCount]) {}

ModemLibrary::~ModemLibrary() = default;

void ModemLibrary::Load() {
    std::vector<std::wstring> files = {file_};
    if (tryFallbacks_) {
        const std::vector<std::wstring> fallbacks = platform::FallbackModemLibraries();
        files.insert(files.end(), fallbacks.begin(), fallbacks.end());
    }
    for (size_t i = 0; i < files.size(); ++i) {
        std::wstring error;
        library_ = platform::LoadDynamicLibrary(files[i], &error);
        if (library_) {
            // Support must see which library answered, above all when a
            // fallback answered in place of the one the run looked for.
            TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"Loaded the modem library %s", files[i]);
            file_ = files[i];
            return;
        }
        // Only the last failure is an error: earlier ones have a successor.
        const int32_t level = i + 1 < files.size() ? TBDML_INFORMATION : TBDML_ERROR;
        TbdTrace(TBDCT_ALWAYS, level, L"Unable to load the modem library %s: %s", files[i], error);
    }
}

void* ModemLibrary::Find(size_t index, unsigned argumentBytes) {
    Operation& operation = operations_[index];
    if (operation.resolved) return operation.address;
    operation.resolved = true;
    if (!loadTried_) {
        loadTried_ = true;
        Load();
    }
    if (!library_) return nullptr;
    const OperationInfo& info = kOperations[index];
    const platform::ResolvedExport found = library_->Resolve(info.name, info.ordinal, argumentBytes);
    operation.address = found.address;
    if (operation.address == nullptr) {
        TbdTrace(TBDCT_ALWAYS, TBDML_ERROR, L"The modem library %s lacks the operation %S (ordinal %u)", file_,
                 info.name, info.ordinal);
    } else if (info.ordinal == 0 && found.name != info.name) {
        // Support needs to know that the library is a __stdcall build.
        TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"The modem library %s exports the operation %S as %S", file_,
                 info.name, found.name);
    }
    return operation.address;
}

template <class... Args>
uint32_t ModemLibrary::Call(size_t index, Args... args) {
    // Each argument takes one 32-bit stack slot on the 32-bit Windows build.
    const void* address = Find(index, static_cast<unsigned>(4 * sizeof...(Args)));
    if (address == nullptr) return kOperationUnavailable;
    return CallModemFunction(address, args...);
}

uint32_t ModemLibrary::QCWWAN2kEnumerateDevices(uint8_t* count, uint8_t* entries) {
    return Call(kQCWWAN2kEnumerateDevices, count, entries);
}
uint32_t ModemLibrary::QCWWAN2kConnect(const char* path, const char* key) {
    return Call(kQCWWAN2kConnect, path, key);
}
uint32_t ModemLibrary::QCWWANDisconnect() { return Call(kQCWWANDisconnect); }
uint32_t ModemLibrary::VelWWANConnect(uint32_t param, uint32_t* mask) { return Call(kVelWWANConnect, param, mask); }
uint32_t ModemLibrary::QCWWANGetConnectedDeviceID(uint32_t size, char* buffer) {
    return Call(kQCWWANGetConnectedDeviceID, size, buffer);
}
uint32_t ModemLibrary::GetSerialNumbers(uint32_t serialSize, char* serial, uint32_t imeiSize, char* imei,
                                        uint32_t meidSize, char* meid) {
    return Call(kGetSerialNumbers, serialSize, serial, imeiSize, imei, meidSize, meid);
}
uint32_t ModemLibrary::UIMGetICCID(uint32_t size, char* buffer) { return Call(kUIMGetICCID, size, buffer); }
uint32_t ModemLibrary::GetManufacturer(uint32_t size, char* buffer) { return Call(kGetManufacturer, size, buffer); }
uint32_t ModemLibrary::GetHardwareRevision(uint32_t size, char* buffer) {
    return Call(kGetHardwareRevision, size, buffer);
}
uint32_t ModemLibrary::GetModelID(uint32_t size, char* buffer) { return Call(kGetModelID, size, buffer); }
uint32_t ModemLibrary::GetVoiceNumber(uint32_t voiceSize, char* voice, uint32_t minSize, char* min) {
    return Call(kGetVoiceNumber, voiceSize, voice, minSize, min);
}
uint32_t ModemLibrary::GetFirmwareRevisions(uint32_t firmwareSize, char* firmware, uint32_t bootSize, char* boot,
                                            uint32_t priSize, char* pri) {
    return Call(kGetFirmwareRevisions, firmwareSize, firmware, bootSize, boot, priSize, pri);
}
uint32_t ModemLibrary::GetCompositionInfo(uint8_t* record) { return Call(kGetCompositionInfo, record); }
uint32_t ModemLibrary::GetFirmwareInfo(uint32_t* firmwareId, uint32_t* technology, uint32_t* carrier,
                                       uint32_t* region, uint32_t* gps) {
    return Call(kGetFirmwareInfo, firmwareId, technology, carrier, region, gps);
}
uint32_t ModemLibrary::GetPower(uint32_t* mode) { return Call(kGetPower, mode); }
uint32_t ModemLibrary::SetPower(uint32_t mode) { return Call(kSetPower, mode); }
uint32_t ModemLibrary::VelGetSignalStrengthInfo(int8_t* cdmaRssi, int32_t* cdmaEcio, int8_t* hdrRssi,
                                                int32_t* hdrEcio, int32_t* hdrSinr, int32_t* hdrIo, int8_t* gsmRssi,
                                                int8_t* wcdmaRssi, int32_t* wcdmaEcio, int8_t* lteRssi,
                                                int8_t* lteRsrq, int32_t* lteRsrp, int32_t* lteSnr) {
    return Call(kVelGetSignalStrengthInfo, cdmaRssi, cdmaEcio, hdrRssi, hdrEcio, hdrSinr, hdrIo, gsmRssi, wcdmaRssi,
                wcdmaEcio, lteRssi, lteRsrq, lteRsrp, lteSnr);
}
uint32_t ModemLibrary::VelNasGetRssiFtm(uint32_t antenna, uint32_t mode, uint32_t band, int32_t channel,
                                        uint32_t bandwidth, uint32_t* rssi) {
    return Call(kVelNasGetRssiFtm, antenna, mode, band, channel, bandwidth, rssi);
}
uint32_t ModemLibrary::VelNasGetAntennaSelection(uint8_t* table, uint32_t band) {
    return Call(kVelNasGetAntennaSelection, table, band);
}
uint32_t ModemLibrary::VelNasSetAntennaSelection(uint8_t* table, uint8_t* result1, uint8_t* result2) {
    return Call(kVelNasSetAntennaSelection, table, result1, result2);
}
uint32_t ModemLibrary::SarAccessBegin() { return Call(kSarAccessBegin); }
uint32_t ModemLibrary::SarAccessEnd() { return Call(kSarAccessEnd); }
uint32_t ModemLibrary::GetSarBackoff(uint32_t tech, uint32_t band, uint32_t state, uint32_t modulation, uint32_t slot,
                                     uint32_t* backoff) {
    return Call(kGetSarBackoff, tech, band, state, modulation, slot, backoff);
}
uint32_t ModemLibrary::SetSarBackoff(uint32_t tech, uint32_t band, uint32_t state, uint32_t modulation, uint32_t slot,
                                     uint32_t backoff) {
    return Call(kSetSarBackoff, tech, band, state, modulation, slot, backoff);
}
uint32_t ModemLibrary::VelUIMChangePin(uint8_t* session, uint8_t* change, uint8_t* result) {
    return Call(kVelUIMChangePin, session, change, result);
}
uint32_t ModemLibrary::UIMChangePin(uint32_t pinId, const char* oldPin, const char* newPin, uint32_t* verifyLeft,
                                    uint32_t* unblockLeft) {
    return Call(kUIMChangePin, pinId, oldPin, newPin, verifyLeft, unblockLeft);
}
uint32_t ModemLibrary::VelSetUsbCompExt(uint32_t composition) { return Call(kVelSetUsbCompExt, composition); }
uint32_t ModemLibrary::ResetDevice() { return Call(kResetDevice); }
uint32_t ModemLibrary::VelGetCrashInfo(uint8_t* present, uint32_t* count, uint8_t* records, uint8_t* unused) {
    return Call(kVelGetCrashInfo, present, count, records, unused);
}

}  // namespace wexal::modem
