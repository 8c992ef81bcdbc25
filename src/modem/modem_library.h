// ModemApi on the vendor's library, loaded at run time on first use.
//
// The file is $WEXAL_MODEM_LIBRARY when set and not empty, otherwise the
// platform's default name. A library that cannot be loaded, or an operation
// it lacks, makes those calls return kOperationUnavailable; the log says once
// which file or which operation was missing.
#pragma once

#include <memory>
#include <string>

#include "modem/modem_api.h"

namespace wexal::platform {
class DynamicLibrary;
}

namespace wexal::modem {

class ModemLibrary : public ModemApi {
public:
    ModemLibrary();  // file from the environment or the platform default
    explicit ModemLibrary(std::wstring file);
    ~ModemLibrary() override;

    // The file this object loads.
    const std::wstring& file() const { return file_; }

    uint32_t QCWWAN2kEnumerateDevices(uint8_t* count, uint8_t* entries) override;
    uint32_t QCWWAN2kConnect(const char* path, const char* key) override;
    uint32_t QCWWANDisconnect() override;
    uint32_t VelWWANConnect(uint32_t param, uint32_t* mask) override;
    uint32_t QCWWANGetConnectedDeviceID(uint32_t size, char* buffer) override;
    uint32_t GetSerialNumbers(uint32_t serialSize, char* serial, uint32_t imeiSize, char* imei, uint32_t meidSize,
                              char* meid) override;
    uint32_t UIMGetICCID(uint32_t size, char* buffer) override;
    uint32_t GetManufacturer(uint32_t size, char* buffer) override;
    uint32_t GetHardwareRevision(uint32_t size, char* buffer) override;
    uint32_t GetModelID(uint32_t size, char* buffer) override;
    uint32_t GetVoiceNumber(uint32_t voiceSize, char* voice, uint32_t minSize, char* min) override;
    uint32_t GetFirmwareRevisions(uint32_t firmwareSize, char* firmware, uint32_t bootSize, char* boot,
                                  uint32_t priSize, char* pri) override;
    uint32_t GetCompositionInfo(uint8_t* record) override;
    uint32_t GetFirmwareInfo(uint32_t* firmwareId, uint32_t* technology, uint32_t* carrier, uint32_t* region,
                             uint32_t* gps) override;
    uint32_t GetPower(uint32_t* mode) override;
    uint32_t SetPower(uint32_t mode) override;
    uint32_t VelGetSignalStrengthInfo(int8_t* cdmaRssi, int32_t* cdmaEcio, int8_t* hdrRssi, int32_t* hdrEcio,
                                      int32_t* hdrSinr, int32_t* hdrIo, int8_t* gsmRssi, int8_t* wcdmaRssi,
                                      int32_t* wcdmaEcio, int8_t* lteRssi, int8_t* lteRsrq, int32_t* lteRsrp,
                                      int32_t* lteSnr) override;
    uint32_t VelNasGetRssiFtm(uint32_t antenna, uint32_t mode, uint32_t band, int32_t channel, uint32_t bandwidth,
                              uint32_t* rssi) override;
    uint32_t VelNasGetAntennaSelection(uint8_t* table, uint32_t band) override;
    uint32_t VelNasSetAntennaSelection(uint8_t* table, uint8_t* result1, uint8_t* result2) override;
    uint32_t SarAccessBegin() override;
    uint32_t SarAccessEnd() override;
    uint32_t GetSarBackoff(uint32_t tech, uint32_t band, uint32_t state, uint32_t modulation, uint32_t slot,
                           uint32_t* backoff) override;
    uint32_t SetSarBackoff(uint32_t tech, uint32_t band, uint32_t state, uint32_t modulation, uint32_t slot,
                           uint32_t backoff) override;
    uint32_t VelUIMChangePin(uint8_t* session, uint8_t* change, uint8_t* result) override;
    uint32_t UIMChangePin(uint32_t pinId, const char* oldPin, const char* newPin, uint32_t* verifyLeft,
                          uint32_t* unblockLeft) override;
    uint32_t VelSetUsbCompExt(uint32_t composition) override;
    uint32_t ResetDevice() override;
    uint32_t VelGetCrashInfo(uint8_t* present, uint32_t* count, uint8_t* records, uint8_t* unused) override;

private:
    struct Operation;
    // Address of the operation, or null (traced once) when it is missing.
    void* Find(size_t index, unsigned argumentBytes);
    // Every operation: find it, then call it through the one call gate.
    template <class... Args>
    uint32_t Call(size_t index, Args... args);

    // Loads the library, or on Linux the QMI library when the default is
    // missing; the log names the file loaded or each one that failed.
    void Load();

    std::wstring file_;
    bool tryFallbacks_ = false;
    bool loadTried_ = false;
    std::unique_ptr<platform::DynamicLibrary> library_;
    std::unique_ptr<Operation[]> operations_;
};

}  // namespace wexal::modem
