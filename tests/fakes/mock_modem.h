// gmock double of the modem library: every operation can be given answers
// (result code and out-values through SetArgPointee/Invoke) and checked.
#pragma once

#include <gmock/gmock.h>

#include "modem/modem_api.h"

namespace wexal::fakes {

class MockModem : public modem::ModemApi {
public:
    MOCK_METHOD(uint32_t, QCWWAN2kEnumerateDevices, (uint8_t * count, uint8_t* entries), (override));
    MOCK_METHOD(uint32_t, QCWWAN2kConnect, (const char* path, const char* key), (override));
    MOCK_METHOD(uint32_t, QCWWANDisconnect, (), (override));
    MOCK_METHOD(uint32_t, VelWWANConnect, (uint32_t param, uint32_t* mask), (override));
    MOCK_METHOD(uint32_t, QCWWANGetConnectedDeviceID, (uint32_t size, char* buffer), (override));
    MOCK_METHOD(uint32_t, GetSerialNumbers,
                (uint32_t serialSize, char* serial, uint32_t imeiSize, char* imei, uint32_t meidSize, char* meid),
                (override));
    MOCK_METHOD(uint32_t, UIMGetICCID, (uint32_t size, char* buffer), (override));
    MOCK_METHOD(uint32_t, GetManufacturer, (uint32_t size, char* buffer), (override));
    MOCK_METHOD(uint32_t, GetHardwareRevision, (uint32_t size, char* buffer), (override));
    MOCK_METHOD(uint32_t, GetModelID, (uint32_t size, char* buffer), (override));
    MOCK_METHOD(uint32_t, GetVoiceNumber, (uint32_t voiceSize, char* voice, uint32_t minSize, char* min),
                (override));
    MOCK_METHOD(uint32_t, GetFirmwareRevisions,
                (uint32_t firmwareSize, char* firmware, uint32_t bootSize, char* boot, uint32_t priSize, char* pri),
                (override));
    MOCK_METHOD(uint32_t, GetCompositionInfo, (uint8_t * record), (override));
    MOCK_METHOD(uint32_t, GetFirmwareInfo,
                (uint32_t * firmwareId, uint32_t* technology, uint32_t* carrier, uint32_t* region, uint32_t* gps),
                (override));
    MOCK_METHOD(uint32_t, GetPower, (uint32_t * mode), (override));
    MOCK_METHOD(uint32_t, SetPower, (uint32_t mode), (override));
    MOCK_METHOD(uint32_t, VelGetSignalStrengthInfo,
                (int8_t * cdmaRssi, int32_t* cdmaEcio, int8_t* hdrRssi, int32_t* hdrEcio, int32_t* hdrSinr,
                 int32_t* hdrIo, int8_t* gsmRssi, int8_t* wcdmaRssi, int32_t* wcdmaEcio, int8_t* lteRssi,
                 int8_t* lteRsrq, int32_t* lteRsrp, int32_t* lteSnr),
                (override));
    MOCK_METHOD(uint32_t, VelNasGetRssiFtm,
                (uint32_t antenna, uint32_t mode, uint32_t band, int32_t channel, uint32_t bandwidth,
                 uint32_t* rssi),
                (override));
    MOCK_METHOD(uint32_t, VelNasGetAntennaSelection, (uint8_t * table, uint32_t band), (override));
    MOCK_METHOD(uint32_t, VelNasSetAntennaSelection, (uint8_t * table, uint8_t* result1, uint8_t* result2),
                (override));
    MOCK_METHOD(uint32_t, SarAccessBegin, (), (override));
    MOCK_METHOD(uint32_t, SarAccessEnd, (), (override));
    MOCK_METHOD(uint32_t, GetSarBackoff,
                (uint32_t tech, uint32_t band, uint32_t state, uint32_t modulation, uint32_t slot,
                 uint32_t* backoff),
                (override));
    MOCK_METHOD(uint32_t, SetSarBackoff,
                (uint32_t tech, uint32_t band, uint32_t state, uint32_t modulation, uint32_t slot,
                 uint32_t backoff),
                (override));
    MOCK_METHOD(uint32_t, VelUIMChangePin, (uint8_t * session, uint8_t* change, uint8_t* result), (override));
    MOCK_METHOD(uint32_t, UIMChangePin,
                (uint32_t pinId, const char* oldPin, const char* newPin, uint32_t* verifyLeft,
                 uint32_t* unblockLeft),
                (override));
    MOCK_METHOD(uint32_t, VelSetUsbCompExt, (uint32_t composition), (override));
    MOCK_METHOD(uint32_t, ResetDevice, (), (override));
    MOCK_METHOD(uint32_t, VelGetCrashInfo, (uint8_t * present, uint32_t* count, uint8_t* records, uint8_t* unused),
                (override));
};

}  // namespace wexal::fakes
