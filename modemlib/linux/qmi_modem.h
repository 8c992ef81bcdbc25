// The modem behind the ABI: the port the tool connected to and the QMI
// requests that answer each operation. Every method runs under one deadline
// of WEXAL_QMI_TIMEOUT_MS and leaves the caller's out-values untouched when
// it fails. The methods live in one file per QMI service.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "port_discovery.h"
#include "qmi_session.h"
#include "signal_values.h"

namespace wexal::qmi {

class QmiModem {
public:
    GMainContext* Context() const { return session_.context(); }

    // Connection (connection_operations.cpp).
    uint32_t EnumerateDevices(uint8_t* count, uint8_t* entries);
    uint32_t Connect(const char* path, const char* key);
    // Opens a port already described, over MBIM when it is an MBIM port.
    uint32_t ConnectPort(const QmiPort& port, const Deadline& deadline);
    uint32_t Disconnect();
    uint32_t ConnectClients(uint32_t wanted, uint32_t* mask);
    uint32_t GetConnectedDeviceId(uint32_t size, char* buffer);

    // Device management service (dms_operations.cpp).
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

    // Network access service (nas_operations.cpp).
    uint32_t GetSignalStrengthInfo(const SignalOutputs& outputs);

    // User identity module service (uim_operations.cpp).
    uint32_t GetIccid(uint32_t size, char* buffer);
    uint32_t ChangePin(uint32_t pinId, const char* oldPin, const char* newPin, uint32_t* verifyLeft,
                       uint32_t* unblockLeft);

private:
    uint32_t ReadIccidFromCard(const Deadline& deadline, std::string* iccid);
    uint32_t ReadIccidFromDms(const Deadline& deadline, std::string* iccid);

    QmiSession session_;
    std::optional<QmiPort> port_;  // the port of the last QCWWAN2kConnect
};

}  // namespace wexal::qmi
