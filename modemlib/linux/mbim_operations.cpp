// The operations over native MBIM: the basic-connect service's device
// capabilities, subscriber status, radio, registration, packet service,
// signal and PIN, the extended signal state of the AT&T device service,
// and the port's USB or PCI device in sysfs for what MBIM has no field for.
//
// PINs pass to the modem and nowhere else: nothing here logs, and libmbim's
// message tracing stays off (exports.cpp).
#include <cstring>

#include "caller_text.h"
#include "client_mask.h"
#include "composition_record.h"
#include "mbim_error_codes.h"
#include "mbim_modem.h"
#include "pin_records.h"
#include "qmi_settings.h"
#include "result_codes.h"

namespace wexal::qmi {
namespace {

constexpr uint32_t kMbimInvalidParameters = 21;
constexpr uint32_t kKnownClients = kClientDms | kClientNas | kClientUim;
// The operating modes GetPower and SetPower share with QMI.
constexpr uint32_t kModeOnline = 0;
constexpr uint32_t kModeLowPower = 1;

// A string libmbim allocated, released at the end of its scope.
struct Owned {
    gchar* text = nullptr;
    ~Owned() { g_free(text); }
    std::string Value() const { return text ? text : ""; }
};

bool Writable(uint32_t size, const char* buffer) { return buffer != nullptr && size != 0; }

bool Parsed(gboolean parsed) { return parsed != FALSE; }

}  // namespace

uint32_t MbimModem::Open(const QmiPort& port, const Deadline& deadline, bool* hasQmi) {
    port_ = port;
    caps_.reset();
    hasExtendedSignal_ = false;
    *hasQmi = false;
    const uint32_t opened = session_.Open(port.node, deadline);
    if (opened != kSuccess) return opened;
    MbimMessageRef answer;
    const uint32_t code = session_.Command(mbim_message_device_services_query_new(nullptr), deadline, &answer.message);
    // A modem that cannot list its services is driven with basic connect
    // alone, which every MBIM function has.
    if (code != kSuccess) return code == kTimedOut || code == kPortFailed ? code : kSuccess;
    MbimDeviceServiceElementArray* services = nullptr;
    guint32 count = 0;
    if (!Parsed(mbim_message_device_services_response_parse(answer.message, &count, nullptr, &services, nullptr))) {
        return kSuccess;
    }
    for (guint32 i = 0; services && i < count; ++i) {
        const MbimService service = mbim_uuid_to_service(&services[i]->device_service_id);
        if (service == MBIM_SERVICE_QMI) *hasQmi = true;
        if (service == MBIM_SERVICE_ATDS) hasExtendedSignal_ = true;
    }
    mbim_device_service_element_array_free(services);
    return kSuccess;
}

uint32_t MbimModem::QCWWANDisconnect() {
    caps_.reset();
    const Deadline deadline(TimeoutMs());
    session_.Close(deadline);
    modemManager_.Release(deadline);
    return kSuccess;
}

void MbimModem::KeepModemManagerAway(const Deadline& deadline) {
    if (!port_) return;
    const std::string& node = port_->node;
    modemManager_.Inhibit(node.substr(node.rfind('/') + 1), deadline);
}

uint32_t MbimModem::VelWWANConnect(uint32_t wanted, uint32_t* mask) {
    if (mask == nullptr) return kBadArgument;
    if (!session_.IsOpen()) return kNotConnected;
    // Basic connect answers what the DMS, NAS and UIM clients answer over
    // QMI; the function is one, so every bit asked for is granted.
    *mask = wanted & kKnownClients;
    return kSuccess;
}

uint32_t MbimModem::QCWWANGetConnectedDeviceID(uint32_t size, char* buffer) {
    if (!Writable(size, buffer)) return kBadArgument;
    if (!port_ || !session_.IsOpen()) return kNotConnected;
    CopyToCaller(buffer, size, port_->deviceId);
    return kSuccess;
}

uint32_t MbimModem::ReadDeviceCaps(const Deadline& deadline, DeviceCaps* caps) {
    if (caps_ && session_.IsOpen()) {
        *caps = *caps_;
        return kSuccess;
    }
    MbimMessageRef answer;
    const uint32_t code = session_.Command(mbim_message_device_caps_query_new(nullptr), deadline, &answer.message);
    if (code != kSuccess) return code;
    MbimCellularClass cellular = static_cast<MbimCellularClass>(0);
    MbimDataClass data = static_cast<MbimDataClass>(0);
    Owned deviceId, firmware, hardware;
    if (!Parsed(mbim_message_device_caps_response_parse(answer.message, nullptr, &cellular, nullptr, nullptr, &data,
                                                        nullptr, nullptr, nullptr, nullptr, &deviceId.text,
                                                        &firmware.text, &hardware.text, nullptr))) {
        return kMalformedAnswer;
    }
    caps->cellularClass = static_cast<uint32_t>(cellular);
    caps->dataClass = static_cast<uint32_t>(data);
    caps->deviceId = deviceId.Value();
    caps->firmware = firmware.Value();
    caps->hardware = hardware.Value();
    caps_ = *caps;
    return kSuccess;
}

uint32_t MbimModem::ReadSubscriber(const Deadline& deadline, SubscriberStatus* status) {
    MbimMessageRef answer;
    const uint32_t code =
        session_.Command(mbim_message_subscriber_ready_status_query_new(nullptr), deadline, &answer.message);
    if (code != kSuccess) return code;
    Owned iccid;
    guint32 count = 0;
    gchar** numbers = nullptr;
    if (!Parsed(mbim_message_subscriber_ready_status_response_parse(answer.message, nullptr, nullptr, &iccid.text,
                                                                    nullptr, &count, &numbers, nullptr))) {
        return kMalformedAnswer;
    }
    status->iccid = iccid.Value();
    for (guint32 i = 0; numbers && i < count && numbers[i]; ++i) status->numbers.emplace_back(numbers[i]);
    g_strfreev(numbers);
    return kSuccess;
}

uint32_t MbimModem::GetSerialNumbers(uint32_t serialSize, char* serial, uint32_t imeiSize, char* imei,
                                     uint32_t meidSize, char* meid) {
    if (!Writable(serialSize, serial) || !Writable(imeiSize, imei) || !Writable(meidSize, meid)) return kBadArgument;
    DeviceCaps caps;
    const uint32_t code = ReadDeviceCaps(Deadline(TimeoutMs()), &caps);
    if (code != kSuccess) return code;
    const bool cdma = (caps.cellularClass & MBIM_CELLULAR_CLASS_CDMA) && !(caps.cellularClass & MBIM_CELLULAR_CLASS_GSM);
    const IdentityNumbers numbers = IdentityFromDeviceId(caps.deviceId, cdma);
    CopyToCaller(serial, serialSize, numbers.esn);
    CopyToCaller(imei, imeiSize, numbers.imei);
    CopyToCaller(meid, meidSize, numbers.meid);
    return kSuccess;
}

// MBIM names neither: the USB device's strings (or the PCI IDs) serve.
uint32_t MbimModem::GetManufacturer(uint32_t size, char* buffer) {
    if (!Writable(size, buffer)) return kBadArgument;
    if (!port_ || !session_.IsOpen()) return kNotConnected;
    if (port_->manufacturer.empty()) return kNoSuchCommand;
    CopyToCaller(buffer, size, port_->manufacturer);
    return kSuccess;
}

uint32_t MbimModem::GetModelID(uint32_t size, char* buffer) {
    if (!Writable(size, buffer)) return kBadArgument;
    if (!port_ || !session_.IsOpen()) return kNotConnected;
    if (port_->model.empty()) return kNoSuchCommand;
    CopyToCaller(buffer, size, port_->model);
    return kSuccess;
}

uint32_t MbimModem::GetHardwareRevision(uint32_t size, char* buffer) {
    if (!Writable(size, buffer)) return kBadArgument;
    DeviceCaps caps;
    const uint32_t code = ReadDeviceCaps(Deadline(TimeoutMs()), &caps);
    if (code != kSuccess) return code;
    CopyToCaller(buffer, size, caps.hardware);
    return kSuccess;
}

uint32_t MbimModem::GetFirmwareRevisions(uint32_t firmwareSize, char* firmware, uint32_t bootSize, char* boot,
                                         uint32_t priSize, char* pri) {
    if (!Writable(firmwareSize, firmware) || !Writable(bootSize, boot) || !Writable(priSize, pri)) {
        return kBadArgument;
    }
    DeviceCaps caps;
    const uint32_t code = ReadDeviceCaps(Deadline(TimeoutMs()), &caps);
    if (code != kSuccess) return code;
    // MBIM has one firmware string; boot and PRI versions have no field.
    CopyToCaller(firmware, firmwareSize, caps.firmware);
    CopyToCaller(boot, bootSize, "");
    CopyToCaller(pri, priSize, "");
    return kSuccess;
}

uint32_t MbimModem::GetVoiceNumber(uint32_t voiceSize, char* voice, uint32_t minSize, char* min) {
    if (!Writable(voiceSize, voice) || !Writable(minSize, min)) return kBadArgument;
    SubscriberStatus status;
    const uint32_t code = ReadSubscriber(Deadline(TimeoutMs()), &status);
    if (code != kSuccess) return code;
    CopyToCaller(voice, voiceSize, status.numbers.empty() ? "" : status.numbers.front());
    CopyToCaller(min, minSize, "");
    return kSuccess;
}

uint32_t MbimModem::UIMGetICCID(uint32_t size, char* buffer) {
    if (!Writable(size, buffer)) return kBadArgument;
    SubscriberStatus status;
    const uint32_t code = ReadSubscriber(Deadline(TimeoutMs()), &status);
    if (code != kSuccess) return code;
    // No SIM, or one not yet read: the status has no ICCID to give.
    if (status.iccid.empty()) return kMalformedAnswer;
    CopyToCaller(buffer, size, status.iccid);
    return kSuccess;
}

uint32_t MbimModem::GetFirmwareInfo(uint32_t* firmwareId, uint32_t* technology, uint32_t* carrier, uint32_t* region,
                                    uint32_t* gps) {
    if (!firmwareId || !technology || !carrier || !region || !gps) return kBadArgument;
    DeviceCaps caps;
    const uint32_t code = ReadDeviceCaps(Deadline(TimeoutMs()), &caps);
    if (code != kSuccess) return code;
    // MBIM carries no firmware ID, carrier, region or GPS capability: 0 is
    // "not known" for each.
    *firmwareId = 0;
    *technology = TechnologyFromDataClasses(caps.dataClass);
    *carrier = 0;
    *region = 0;
    *gps = 0;
    return kSuccess;
}

uint32_t MbimModem::GetPower(uint32_t* mode) {
    if (mode == nullptr) return kBadArgument;
    MbimMessageRef answer;
    const uint32_t code =
        session_.Command(mbim_message_radio_state_query_new(nullptr), Deadline(TimeoutMs()), &answer.message);
    if (code != kSuccess) return code;
    MbimRadioSwitchState hardware = MBIM_RADIO_SWITCH_STATE_OFF;
    MbimRadioSwitchState software = MBIM_RADIO_SWITCH_STATE_OFF;
    if (!Parsed(mbim_message_radio_state_response_parse(answer.message, &hardware, &software, nullptr))) {
        return kMalformedAnswer;
    }
    // A radio that is off, by switch or by software, is QMI's low power.
    const bool on = hardware == MBIM_RADIO_SWITCH_STATE_ON && software == MBIM_RADIO_SWITCH_STATE_ON;
    *mode = on ? kModeOnline : kModeLowPower;
    return kSuccess;
}

uint32_t MbimModem::SetPower(uint32_t mode) {
    // MBIM switches the radio on and off; factory test mode, offline and
    // reset have no MBIM form.
    if (mode != kModeOnline && mode != kModeLowPower) return kNoSuchCommand;
    const MbimRadioSwitchState wanted = mode == kModeOnline ? MBIM_RADIO_SWITCH_STATE_ON : MBIM_RADIO_SWITCH_STATE_OFF;
    const Deadline deadline(TimeoutMs());
    KeepModemManagerAway(deadline);
    MbimMessageRef answer;
    return session_.Command(mbim_message_radio_state_set_new(wanted, nullptr), deadline, &answer.message,
                            Resend::kNever);
}

uint32_t MbimModem::GetCompositionInfo(uint8_t* record) {
    if (record == nullptr) return kBadArgument;
    if (!session_.IsOpen()) return kNotConnected;
    if (port_ && port_->bus == PortBus::kPcie) {
        WritePcieAttachment(record);
        return kSuccess;
    }
    // A USB composition is the vendor's business: MBIM has no request.
    return kNoSuchCommand;
}

uint32_t MbimModem::VelSetUsbCompExt(uint32_t) { return kNoSuchCommand; }

uint32_t MbimModem::ResetDevice() { return kNoSuchCommand; }

RadioFamily MbimModem::CurrentFamily(const Deadline& deadline) {
    MbimMessageRef packet;
    if (session_.Command(mbim_message_packet_service_query_new(nullptr), deadline, &packet.message) == kSuccess) {
        MbimPacketServiceState state = MBIM_PACKET_SERVICE_STATE_UNKNOWN;
        MbimDataClass highest = static_cast<MbimDataClass>(0);
        if (Parsed(mbim_message_packet_service_response_parse(packet.message, nullptr, &state, &highest, nullptr,
                                                              nullptr, nullptr)) &&
            state == MBIM_PACKET_SERVICE_STATE_ATTACHED && highest != static_cast<MbimDataClass>(0)) {
            return FamilyFromDataClasses(static_cast<uint32_t>(highest));
        }
    }
    MbimMessageRef registration;
    if (session_.Command(mbim_message_register_state_query_new(nullptr), deadline, &registration.message) != kSuccess) {
        return RadioFamily::kNone;
    }
    MbimDataClass available = static_cast<MbimDataClass>(0);
    Owned id, name, roaming;
    if (!Parsed(mbim_message_register_state_response_parse(registration.message, nullptr, nullptr, nullptr, &available,
                                                           nullptr, &id.text, &name.text, &roaming.text, nullptr,
                                                           nullptr))) {
        return RadioFamily::kNone;
    }
    return FamilyFromDataClasses(static_cast<uint32_t>(available));
}

std::optional<ExtendedSignal> MbimModem::ReadExtendedSignal(const Deadline& deadline) {
    MbimMessageRef answer;
    if (session_.Command(mbim_message_atds_signal_query_new(nullptr), deadline, &answer.message) != kSuccess) {
        return std::nullopt;
    }
    ExtendedSignal signal;
    if (!Parsed(mbim_message_atds_signal_response_parse(answer.message, nullptr, nullptr, nullptr, &signal.ecno,
                                                        &signal.rsrq, &signal.rsrp, &signal.rssnr, nullptr))) {
        return std::nullopt;
    }
    return signal;
}

uint32_t MbimModem::VelGetSignalStrengthInfo(int8_t* cdmaRssi, int32_t* cdmaEcio, int8_t* hdrRssi, int32_t* hdrEcio,
                                             int32_t* hdrSinr, int32_t* hdrIo, int8_t* gsmRssi, int8_t* wcdmaRssi,
                                             int32_t* wcdmaEcio, int8_t* lteRssi, int8_t* lteRsrq, int32_t* lteRsrp,
                                             int32_t* lteSnr) {
    return GetSignalStrengthInfo(SignalOutputs{cdmaRssi, cdmaEcio, hdrRssi, hdrEcio, hdrSinr, hdrIo, gsmRssi, wcdmaRssi,
                                               wcdmaEcio, lteRssi, lteRsrq, lteRsrp, lteSnr});
}

uint32_t MbimModem::GetSignalStrengthInfo(const SignalOutputs& outputs) {
    const Deadline deadline(TimeoutMs());
    MbimMessageRef answer;
    const uint32_t code = session_.Command(mbim_message_signal_state_query_new(nullptr), deadline, &answer.message);
    if (code != kSuccess) return code;
    guint32 rssi = 99;
    if (!Parsed(mbim_message_signal_state_response_parse(answer.message, &rssi, nullptr, nullptr, nullptr, nullptr,
                                                         nullptr))) {
        return kMalformedAnswer;
    }
    const RadioFamily family = CurrentFamily(deadline);
    const std::optional<ExtendedSignal> extended = hasExtendedSignal_ ? ReadExtendedSignal(deadline) : std::nullopt;
    WriteSignalValues(ReadingsFromMbim(rssi, family, extended), outputs);
    return kSuccess;
}

uint32_t MbimModem::ChangePin(uint32_t pinId, const char* oldPin, const char* newPin,
                             std::optional<PinAttempts>* attempts) {
    if (pinId != 1 && pinId != 2) return kMbimStatusBase + kMbimInvalidParameters;
    const Deadline deadline(TimeoutMs());
    KeepModemManagerAway(deadline);
    const MbimPinType type = pinId == 1 ? MBIM_PIN_TYPE_PIN1 : MBIM_PIN_TYPE_PIN2;
    MbimMessageRef answer;
    const uint32_t code = session_.Command(mbim_message_pin_set_new(type, MBIM_PIN_OPERATION_CHANGE, oldPin, newPin,
                                                                   nullptr),
                                           deadline, &answer.message, Resend::kNever);
    // A wrong PIN's answer counts the attempts left too.
    if (answer.message == nullptr) return code;
    MbimPinType answered = MBIM_PIN_TYPE_UNKNOWN;
    guint32 remaining = 0;
    if (!Parsed(mbim_message_pin_response_parse(answer.message, &answered, nullptr, &remaining, nullptr))) {
        return code == kSuccess ? kMalformedAnswer : code;
    }
    *attempts = AttemptsFromPinAnswer(pinId, static_cast<uint32_t>(answered), remaining);
    return code;
}

uint32_t MbimModem::UIMChangePin(uint32_t pinId, const char* oldPin, const char* newPin, uint32_t* verifyLeft,
                                 uint32_t* unblockLeft) {
    if (oldPin == nullptr || newPin == nullptr || verifyLeft == nullptr || unblockLeft == nullptr) return kBadArgument;
    std::optional<PinAttempts> attempts;
    const uint32_t code = ChangePin(pinId, oldPin, newPin, &attempts);
    if (code != kSuccess) return code;
    // A counter the answer does not give is left as the caller set it.
    if (attempts) {
        *verifyLeft = attempts->verify;
        if (attempts->unblock) *unblockLeft = *attempts->unblock;
    }
    return kSuccess;
}

// The vendor's records around the standard PIN change, as over QMI.
uint32_t MbimModem::VelUIMChangePin(uint8_t* session, uint8_t* change, uint8_t* result) {
    if (session == nullptr || result == nullptr) return kBadArgument;
    const std::optional<PinChange> pins = ReadPinChangeRecord(change);
    if (!pins) return kBadArgument;
    std::optional<PinAttempts> attempts;
    const uint32_t code = ChangePin(pins->pinId, pins->current.c_str(), pins->replacement.c_str(), &attempts);
    // The caller reads the attempts left from the record whatever the
    // result: a wrong PIN then says how many remain, a blocked SIM none.
    if (attempts) WritePinResultRecord(result, attempts->verify, attempts->unblock);
    return code;
}

}  // namespace wexal::qmi
