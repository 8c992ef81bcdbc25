// The SIM: its ICCID and the PIN change, through the UIM service, or the
// DMS service's older forms when the modem has no UIM service.
//
// PINs pass to the modem and nowhere else: nothing here logs, and libqmi's
// message tracing stays off (exports.cpp).
#include <cstring>

#include "caller_text.h"
#include "iccid_bcd.h"
#include "pin_records.h"
#include "qmi_modem.h"
#include "qmi_request.h"
#include "qmi_settings.h"

namespace wexal::qmi {
namespace {

constexpr guint16 kMasterFile = 0x3F00;
constexpr guint16 kIccidFile = 0x2FE2;

// UIM file paths are a list of 16-bit file IDs, each low byte first.
GArray* MasterFilePath() {
    GArray* path = g_array_new(FALSE, FALSE, sizeof(guint8));
    const guint8 bytes[] = {static_cast<guint8>(kMasterFile & 0xFF), static_cast<guint8>(kMasterFile >> 8)};
    g_array_append_vals(path, bytes, sizeof bytes);
    return path;
}

GArray* NoApplication() { return g_array_new(FALSE, FALSE, sizeof(guint8)); }

// The DMS form answers where the modem lacks the UIM service or its message.
bool TryDmsForm(uint32_t code) { return code == kNotConnected || code == kNoSuchCommand; }

}  // namespace

uint32_t QmiModem::ReadIccidFromCard(const Deadline& deadline, std::string* iccid) {
    QmiMessageUimReadTransparentInput* input = qmi_message_uim_read_transparent_input_new();
    GArray* application = NoApplication();
    GArray* path = MasterFilePath();
    // EF ICCID lies outside every application: it is read on the card's
    // own session.
    qmi_message_uim_read_transparent_input_set_session(input, QMI_UIM_SESSION_TYPE_CARD_SLOT_1, application, nullptr);
    qmi_message_uim_read_transparent_input_set_file(input, kIccidFile, path, nullptr);
    qmi_message_uim_read_transparent_input_set_read_information(input, 0, 0, nullptr);
    g_array_unref(application);
    g_array_unref(path);
    auto answer = WEXAL_QMI_OUTPUT(uim, read_transparent);
    const uint32_t code = WEXAL_QMI_ASK(session_, deadline, uim, read_transparent, session_.Uim(deadline), input, &answer);
    qmi_message_uim_read_transparent_input_unref(input);
    if (code != kSuccess) return code;
    GArray* bytes = nullptr;
    if (!qmi_message_uim_read_transparent_output_get_read_result(answer.get(), &bytes, nullptr) || !bytes) {
        return kMalformedAnswer;
    }
    *iccid = IccidFromBcd({reinterpret_cast<const uint8_t*>(bytes->data), bytes->len});
    return kSuccess;
}

uint32_t QmiModem::ReadIccidFromDms(const Deadline& deadline, std::string* iccid) {
    auto answer = WEXAL_QMI_OUTPUT(dms, uim_get_iccid);
    const uint32_t code = WEXAL_QMI_ASK(session_, deadline, dms, uim_get_iccid, session_.Dms(deadline), nullptr, &answer);
    if (code != kSuccess) return code;
    const gchar* text = nullptr;
    if (!qmi_message_dms_uim_get_iccid_output_get_iccid(answer.get(), &text, nullptr) || !text) {
        return kMalformedAnswer;
    }
    *iccid = text;
    return kSuccess;
}

uint32_t QmiModem::UIMGetICCID(uint32_t size, char* buffer) {
    if (buffer == nullptr || size == 0) return kBadArgument;
    const Deadline deadline(TimeoutMs());
    std::string iccid;
    uint32_t code = ReadIccidFromCard(deadline, &iccid);
    if (TryDmsForm(code)) code = ReadIccidFromDms(deadline, &iccid);
    if (code != kSuccess) return code;
    CopyToCaller(buffer, size, iccid);
    return kSuccess;
}

uint32_t QmiModem::ChangePinOnModem(uint32_t pinId, const char* oldPin, const char* newPin, PinRetries* retries) {
    // PIN1 and PIN2 are the PINs both QMI forms know.
    if (pinId != 1 && pinId != 2) return ProtocolError(kQmiInvalidArgument);
    const Deadline deadline(TimeoutMs());
    KeepModemManagerAway(deadline);

    // Both forms answer the retries left on success and on a wrong PIN.
    QmiMessageUimChangePinInput* input = qmi_message_uim_change_pin_input_new();
    GArray* application = NoApplication();
    qmi_message_uim_change_pin_input_set_session(input, QMI_UIM_SESSION_TYPE_PRIMARY_GW_PROVISIONING, application,
                                                 nullptr);
    qmi_message_uim_change_pin_input_set_info(input, static_cast<QmiUimPinId>(pinId), oldPin, newPin, nullptr);
    g_array_unref(application);
    auto answer = WEXAL_QMI_OUTPUT(uim, change_pin);
    uint32_t code = WEXAL_QMI_CHANGE(session_, deadline, uim, change_pin, session_.Uim(deadline), input, &answer);
    qmi_message_uim_change_pin_input_unref(input);
    if (answer) {
        retries->known = qmi_message_uim_change_pin_output_get_retries_remaining(answer.get(), &retries->verify,
                                                                                 &retries->unblock, nullptr);
    } else if (TryDmsForm(code)) {
        QmiMessageDmsUimChangePinInput* dmsInput = qmi_message_dms_uim_change_pin_input_new();
        qmi_message_dms_uim_change_pin_input_set_info(dmsInput, static_cast<QmiDmsUimPinId>(pinId), oldPin, newPin,
                                                      nullptr);
        auto dmsAnswer = WEXAL_QMI_OUTPUT(dms, uim_change_pin);
        code = WEXAL_QMI_CHANGE(session_, deadline, dms, uim_change_pin, session_.Dms(deadline), dmsInput,
                                &dmsAnswer);
        qmi_message_dms_uim_change_pin_input_unref(dmsInput);
        if (dmsAnswer) {
            retries->known = qmi_message_dms_uim_change_pin_output_get_pin_retries_status(
                dmsAnswer.get(), &retries->verify, &retries->unblock, nullptr);
        }
    }
    return code;
}

uint32_t QmiModem::UIMChangePin(uint32_t pinId, const char* oldPin, const char* newPin, uint32_t* verifyLeft,
                                uint32_t* unblockLeft) {
    if (oldPin == nullptr || newPin == nullptr || verifyLeft == nullptr || unblockLeft == nullptr) return kBadArgument;
    PinRetries retries;
    const uint32_t code = ChangePinOnModem(pinId, oldPin, newPin, &retries);
    if (code != kSuccess) return code;
    *verifyLeft = retries.verify;
    *unblockLeft = retries.unblock;
    return kSuccess;
}

uint32_t QmiModem::VelUIMChangePin(uint8_t* session, uint8_t* change, uint8_t* result) {
    if (session == nullptr || result == nullptr) return kBadArgument;
    const std::optional<PinChange> pins = ReadPinChangeRecord(change);
    if (!pins) return kBadArgument;
    PinRetries retries;
    const uint32_t code = ChangePinOnModem(pins->pinId, pins->current.c_str(), pins->replacement.c_str(), &retries);
    // The caller reads the attempts left from the record whatever the
    // result: a wrong PIN then says how many remain, a blocked SIM none.
    if (retries.known) WritePinResultRecord(result, retries.verify, retries.unblock);
    return code;
}

}  // namespace wexal::qmi
