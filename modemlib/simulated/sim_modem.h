// The simulated modem: answers every library operation from a scenario and
// keeps the state a real modem would (power mode, composition, antenna and
// SAR tables, the SIM's PIN) for the life of the process. Every call is
// journalled with the arguments the tool passed.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "journal.h"
#include "modem/modem_api.h"
#include "scenario.h"

namespace wexal::sim {

class SimModem : public modem::ModemApi {
public:
    // The journal may be null; it must outlive the modem.
    SimModem(Scenario scenario, Journal* journal);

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

    // Result code of a PIN request whose records are malformed.
    static constexpr uint32_t kBadRecord = 87;
    // Result code of a wrong or blocked PIN.
    static constexpr uint32_t kIncorrectPin = 12;

private:
    struct AntennaBand {
        bool present = false;
        uint8_t gpioCount = 0;
        std::array<uint8_t, 4> levels{};
    };
    using SarKey = std::array<int64_t, 5>;

    // One call in progress: its call number and the scenario lookups for it.
    class Call;
    // One string out-value of an operation: its size and buffer arguments.
    struct TextOut {
        std::string_view sizeName;
        std::string_view bufferName;
        std::string_view field;
        std::string_view fallback;
        uint32_t size;
        char* buffer;
    };

    // Every operation whose only answer is its result code.
    uint32_t AnswerResultOnly(std::string_view operation, JournalLine line);
    // Every operation that only fills string buffers.
    uint32_t AnswerTexts(std::string_view operation, std::initializer_list<TextOut> outs);
    uint64_t NextCall(std::string_view operation);
    void Record(JournalLine& line, uint32_t result);
    void ReportBadRecord(const std::string& problem);
    uint32_t ChangeSimPin(const std::string& oldPin, const std::string& newPin);
    void StoreAntennaEntries(const uint8_t* table);

    Scenario scenario_;
    Journal* journal_;
    std::map<std::string, uint64_t, std::less<>> calls_;

    uint32_t powerMode_ = 0;
    uint8_t composition_ = 6;
    std::array<AntennaBand, 70> antenna_{};
    std::map<SarKey, uint32_t> sarWritten_;
    std::optional<std::string> simPin_;  // none: any current PIN is accepted
    uint8_t attemptsLeft_ = 3;
};

}  // namespace wexal::sim
