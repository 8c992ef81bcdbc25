// The operations the tool needs from the modem vendor's library. Every
// operation returns a 32-bit result code, 0 for success. Strings are 8-bit.
//
// The real implementation (ModemLibrary) calls into the loaded library; the
// unit tests implement this interface with a fake.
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

    virtual uint32_t QCWWAN2kEnumerateDevices(uint8_t* count, uint8_t* entries) = 0;
    virtual uint32_t QCWWAN2kConnect(const char* path, const char* key) = 0;
    virtual uint32_t QCWWANDisconnect() = 0;
    virtual uint32_t VelWWANConnect(uint32_t param, uint32_t* mask) = 0;
    virtual uint32_t QCWWANGetConnectedDeviceID(uint32_t size, char* buffer) = 0;
    virtual uint32_t GetSerialNumbers(uint32_t serialSize, char* serial, uint32_t imeiSize, char* imei,
                                      uint32_t meidSize, char* meid) = 0;
    virtual uint32_t UIMGetICCID(uint32_t size, char* buffer) = 0;
    virtual uint32_t GetManufacturer(uint32_t size, char* buffer) = 0;
    virtual uint32_t GetHardwareRevision(uint32_t size, char* buffer) = 0;
    virtual uint32_t GetModelID(uint32_t size, char* buffer) = 0;
    virtual uint32_t GetVoiceNumber(uint32_t voiceSize, char* voice, uint32_t minSize, char* min) = 0;
    virtual uint32_t GetFirmwareRevisions(uint32_t firmwareSize, char* firmware, uint32_t bootSize, char* boot,
                                          uint32_t priSize, char* pri) = 0;
    virtual uint32_t GetCompositionInfo(uint8_t* record) = 0;
    virtual uint32_t GetFirmwareInfo(uint32_t* firmwareId, uint32_t* technology, uint32_t* carrier,
                                     uint32_t* region, uint32_t* gps) = 0;
    virtual uint32_t GetPower(uint32_t* mode) = 0;
    virtual uint32_t SetPower(uint32_t mode) = 0;
    virtual uint32_t VelGetSignalStrengthInfo(int8_t* cdmaRssi, int32_t* cdmaEcio, int8_t* hdrRssi,
                                              int32_t* hdrEcio, int32_t* hdrSinr, int32_t* hdrIo, int8_t* gsmRssi,
                                              int8_t* wcdmaRssi, int32_t* wcdmaEcio, int8_t* lteRssi,
                                              int8_t* lteRsrq, int32_t* lteRsrp, int32_t* lteSnr) = 0;
    virtual uint32_t VelNasGetRssiFtm(uint32_t antenna, uint32_t mode, uint32_t band, int32_t channel,
                                      uint32_t bandwidth, uint32_t* rssi) = 0;
    virtual uint32_t VelNasGetAntennaSelection(uint8_t* table, uint32_t band) = 0;
    virtual uint32_t VelNasSetAntennaSelection(uint8_t* table, uint8_t* result1, uint8_t* result2) = 0;
    virtual uint32_t SarAccessBegin() = 0;
    virtual uint32_t SarAccessEnd() = 0;
    virtual uint32_t GetSarBackoff(uint32_t tech, uint32_t band, uint32_t state, uint32_t modulation, uint32_t slot,
                                   uint32_t* backoff) = 0;
    virtual uint32_t SetSarBackoff(uint32_t tech, uint32_t band, uint32_t state, uint32_t modulation, uint32_t slot,
                                   uint32_t backoff) = 0;
    virtual uint32_t VelUIMChangePin(uint8_t* session, uint8_t* change, uint8_t* result) = 0;
    virtual uint32_t UIMChangePin(uint32_t pinId, const char* oldPin, const char* newPin, uint32_t* verifyLeft,
                                  uint32_t* unblockLeft) = 0;
    virtual uint32_t VelSetUsbCompExt(uint32_t composition) = 0;
    virtual uint32_t ResetDevice() = 0;
    virtual uint32_t VelGetCrashInfo(uint8_t* present, uint32_t* count, uint8_t* records, uint8_t* unused) = 0;
};

}  // namespace wexal::modem
