// The modem behind the ABI when its port speaks native MBIM: each operation
// whose meaning MBIM's basic-connect service (or the extended signal state)
// carries asks that; the rest answer 1071 as a modem without such a
// command. Every method runs under one deadline of WEXAL_QMI_TIMEOUT_MS
// and leaves the caller's out-values untouched when it fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mbim_session.h"
#include "mbim_values.h"
#include "port_discovery.h"
#include "signal_values.h"

namespace wexal::qmi {

class MbimModem {
public:
    explicit MbimModem(GMainContext* context) : session_(context) {}

    // Opens the port and reads its device services; *hasQmi tells whether
    // the modem carries QMI over MBIM.
    uint32_t Open(const QmiPort& port, const Deadline& deadline, bool* hasQmi);
    bool IsOpen() const { return session_.IsOpen(); }
    uint32_t Disconnect();
    uint32_t ConnectClients(uint32_t wanted, uint32_t* mask);
    uint32_t GetConnectedDeviceId(uint32_t size, char* buffer);

    uint32_t GetSerialNumbers(uint32_t serialSize, char* serial, uint32_t imeiSize, char* imei, uint32_t meidSize,
                              char* meid);
    uint32_t GetManufacturer(uint32_t size, char* buffer);
    uint32_t GetModelId(uint32_t size, char* buffer);
    uint32_t GetHardwareRevision(uint32_t size, char* buffer);
    uint32_t GetVoiceNumber(uint32_t voiceSize, char* voice, uint32_t minSize, char* min);
    uint32_t GetFirmwareRevisions(uint32_t firmwareSize, char* firmware, uint32_t bootSize, char* boot,
                                  uint32_t priSize, char* pri);
    uint32_t GetFirmwareInfo(uint32_t* firmwareId, uint32_t* technology, uint32_t* carrier, uint32_t* region,
                             uint32_t* gps);
    uint32_t GetPower(uint32_t* mode);
    uint32_t SetPower(uint32_t mode);
    uint32_t GetCompositionInfo(uint8_t* record);
    uint32_t SetUsbComposition(uint32_t composition);
    uint32_t ResetDevice();
    uint32_t GetSignalStrengthInfo(const SignalOutputs& outputs);
    uint32_t GetIccid(uint32_t size, char* buffer);
    uint32_t ChangePin(uint32_t pinId, const char* oldPin, const char* newPin, uint32_t* verifyLeft,
                       uint32_t* unblockLeft);

private:
    struct DeviceCaps {
        uint32_t cellularClass = 0;
        uint32_t dataClass = 0;
        std::string deviceId;
        std::string firmware;
        std::string hardware;
    };
    struct SubscriberStatus {
        std::string iccid;
        std::vector<std::string> numbers;
    };
    uint32_t ReadDeviceCaps(const Deadline& deadline, DeviceCaps* caps);
    uint32_t ReadSubscriber(const Deadline& deadline, SubscriberStatus* status);
    uint32_t ReadServices(const Deadline& deadline);
    RadioFamily CurrentFamily(const Deadline& deadline);
    std::optional<ExtendedSignal> ReadExtendedSignal(const Deadline& deadline);

    MbimSession session_;
    std::optional<QmiPort> port_;
    bool hasExtendedSignal_ = false;
};

}  // namespace wexal::qmi
