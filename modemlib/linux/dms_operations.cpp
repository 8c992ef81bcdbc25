// Identities, firmware, power mode and USB composition: the DMS service,
// with the vendor extension messages (DMS 0x5556, 0x555B, 0x555C) where QMI
// has no standard one.
#include <array>
#include <vector>

#include "caller_text.h"
#include "composition_record.h"
#include "enum_storage.h"
#include "firmware_info.h"
#include "qmi_modem.h"
#include "qmi_request.h"
#include "qmi_settings.h"

namespace wexal::qmi {
namespace {

// libqmi hands out optional TLVs as constant strings; absent ones read "".
const char* Text(const gchar* value) { return value ? value : ""; }

// The common shape of the one-string requests.
template <class Output>
uint32_t CopyString(uint32_t code, const OutputRef<Output>& answer,
                    gboolean (*get)(Output*, const gchar**, GError**), uint32_t size, char* buffer) {
    // The request's code passes straight through, so callers can hand over the outcome of
    // WEXAL_QMI_ASK unchecked. On a failed request the answer is not read and the caller's buffer
    // keeps its old bytes.
    if (code != kSuccess) return code;
    const gchar* value = nullptr;
    // The getter returns false when the answer lacks the string, which counts as malformed here
    // because these requests ask for nothing else. The string belongs to the answer, so it must be
    // copied out while the answer is still alive.
    if (!get(answer.get(), &value, nullptr)) return kMalformedAnswer;
    CopyToCaller(buffer, size, Text(value));
    return kSuccess;
}

// CopyToCaller silently skips a null or zero-sized buffer. Testing the same condition up front
// turns it into kBadArgument, before any request is sent to the modem.
bool Writable(uint32_t size, const char* buffer) { return buffer != nullptr && size != 0; }

}  // namespace

// All three buffers must be usable even if the caller wants one identity; one bad buffer fails the
// call with none of them written.
uint32_t QmiModem::GetSerialNumbers(uint32_t serialSize, char* serial, uint32_t imeiSize, char* imei,
                                    uint32_t meidSize, char* meid) {
    if (!Writable(serialSize, serial) || !Writable(imeiSize, imei) || !Writable(meidSize, meid)) return kBadArgument;
    const Deadline deadline(TimeoutMs());
    auto answer = WEXAL_QMI_OUTPUT(dms, get_ids);
    // One deadline goes both to Dms, which supplies the client, and to the request itself, so the
    // two draw on the same time. The null stands for the input, as this message takes none.
    const uint32_t code = WEXAL_QMI_ASK(session_, deadline, dms, get_ids, session_.Dms(deadline), nullptr, &answer);
    if (code != kSuccess) return code;
    // A modem has only the identities of its radio families: an LTE module
    // has no ESN or MEID, whose strings then stay empty.
    const gchar* esn = nullptr;
    const gchar* imeiText = nullptr;
    const gchar* meidText = nullptr;
    // The getters' return values are ignored on purpose: an absent identity leaves its pointer
    // null, and Text turns that into an empty string. An LTE module with just an IMEI therefore
    // succeeds with serial and meid set to "".
    qmi_message_dms_get_ids_output_get_esn(answer.get(), &esn, nullptr);
    qmi_message_dms_get_ids_output_get_imei(answer.get(), &imeiText, nullptr);
    qmi_message_dms_get_ids_output_get_meid(answer.get(), &meidText, nullptr);
    CopyToCaller(serial, serialSize, Text(esn));
    CopyToCaller(imei, imeiSize, Text(imeiText));
    CopyToCaller(meid, meidSize, Text(meidText));
    return kSuccess;
}

uint32_t QmiModem::GetManufacturer(uint32_t size, char* buffer) {
    if (!Writable(size, buffer)) return kBadArgument;
    const Deadline deadline(TimeoutMs());
    auto answer = WEXAL_QMI_OUTPUT(dms, get_manufacturer);
    const uint32_t code = WEXAL_QMI_ASK(session_, deadline, dms, get_manufacturer, session_.Dms(deadline), nullptr, &answer);
    return CopyString(code, answer, qmi_message_dms_get_manufacturer_output_get_manufacturer, size, buffer);
}

uint32_t QmiModem::GetModelID(uint32_t size, char* buffer) {
    if (!Writable(size, buffer)) return kBadArgument;
    const Deadline deadline(TimeoutMs());
    auto answer = WEXAL_QMI_OUTPUT(dms, get_model);
    const uint32_t code = WEXAL_QMI_ASK(session_, deadline, dms, get_model, session_.Dms(deadline), nullptr, &answer);
    return CopyString(code, answer, qmi_message_dms_get_model_output_get_model, size, buffer);
}

uint32_t QmiModem::GetHardwareRevision(uint32_t size, char* buffer) {
    if (!Writable(size, buffer)) return kBadArgument;
    const Deadline deadline(TimeoutMs());
    auto answer = WEXAL_QMI_OUTPUT(dms, get_hardware_revision);
    const uint32_t code =
        WEXAL_QMI_ASK(session_, deadline, dms, get_hardware_revision, session_.Dms(deadline), nullptr, &answer);
    return CopyString(code, answer, qmi_message_dms_get_hardware_revision_output_get_revision, size, buffer);
}

// Unlike the identities in GetSerialNumbers, the number is required: an answer without it is
// malformed and leaves both buffers untouched.
uint32_t QmiModem::GetVoiceNumber(uint32_t voiceSize, char* voice, uint32_t minSize, char* min) {
    if (!Writable(voiceSize, voice) || !Writable(minSize, min)) return kBadArgument;
    const Deadline deadline(TimeoutMs());
    auto answer = WEXAL_QMI_OUTPUT(dms, get_msisdn);
    const uint32_t code = WEXAL_QMI_ASK(session_, deadline, dms, get_msisdn, session_.Dms(deadline), nullptr, &answer);
    if (code != kSuccess) return code;
    const gchar* msisdn = nullptr;
    if (!qmi_message_dms_get_msisdn_output_get_msisdn(answer.get(), &msisdn, nullptr)) return kMalformedAnswer;
    CopyToCaller(voice, voiceSize, Text(msisdn));
    // libqmi reads no mobile ID (MIN) from this answer; CDMA's MIN stays empty.
    CopyToCaller(min, minSize, "");
    return kSuccess;
}

// Two requests feed three strings. The standard revision is mandatory and its failure is the
// operation's; the vendor message is a bonus. Nothing is copied until both are done, so a failing
// call changes no buffer.
uint32_t QmiModem::GetFirmwareRevisions(uint32_t firmwareSize, char* firmware, uint32_t bootSize, char* boot,
                                        uint32_t priSize, char* pri) {
    if (!Writable(firmwareSize, firmware) || !Writable(bootSize, boot) || !Writable(priSize, pri)) {
        return kBadArgument;
    }
    // Both requests share this deadline: with 10000 ms allowed and 7000 ms spent on the revision,
    // the vendor request has 3000 ms left.
    const Deadline deadline(TimeoutMs());
    auto revision = WEXAL_QMI_OUTPUT(dms, get_revision);
    const uint32_t code = WEXAL_QMI_ASK(session_, deadline, dms, get_revision, session_.Dms(deadline), nullptr, &revision);
    if (code != kSuccess) return code;
    const gchar* firmwareText = nullptr;
    if (!qmi_message_dms_get_revision_output_get_revision(revision.get(), &firmwareText, nullptr)) {
        return kMalformedAnswer;
    }
    // Boot and PRI versions have no standard QMI message; the vendor
    // extension DMS 0x5556 (libqmi's swi_get_current_firmware) reports both.
    // Other modems leave them empty.
    const gchar* bootText = nullptr;
    const gchar* priText = nullptr;
    auto current = WEXAL_QMI_OUTPUT(dms, swi_get_current_firmware);
    // The code is compared and then dropped, so any failure here, a timeout included, still ends
    // in success with empty boot and PRI strings.
    if (WEXAL_QMI_ASK(session_, deadline, dms, swi_get_current_firmware, session_.Dms(deadline), nullptr, &current) ==
        kSuccess) {
        qmi_message_dms_swi_get_current_firmware_output_get_boot_version(current.get(), &bootText, nullptr);
        qmi_message_dms_swi_get_current_firmware_output_get_pri_version(current.get(), &priText, nullptr);
    }
    // firmwareText points into revision, and the other two into current, so both answers have to
    // stay in scope until these copies are made.
    CopyToCaller(firmware, firmwareSize, Text(firmwareText));
    CopyToCaller(boot, bootSize, Text(bootText));
    CopyToCaller(pri, priSize, Text(priText));
    return kSuccess;
}

// Combines three sources: the radio interfaces give the technology, the vendor firmware message
// gives firmware ID and carrier, and the service list gives the GPS value. The five outputs are
// written together at the end, so an early return leaves them all as the caller set them.
uint32_t QmiModem::GetFirmwareInfo(uint32_t* firmwareId, uint32_t* technology, uint32_t* carrier, uint32_t* region,
                                   uint32_t* gps) {
    if (!firmwareId || !technology || !carrier || !region || !gps) return kBadArgument;
    const Deadline deadline(TimeoutMs());
    // A modem that does not know Get Capabilities, or does not support it,
    // still reports the rest; its technology reads unknown. Any other
    // failure fails the operation.
    auto capabilities = WEXAL_QMI_OUTPUT(dms, get_capabilities);
    const uint32_t code =
        WEXAL_QMI_ASK(session_, deadline, dms, get_capabilities, session_.Dms(deadline), nullptr, &capabilities);
    if (code != kSuccess && code != kNoSuchCommand && code != ProtocolError(kQmiNotSupported)) return code;
    std::vector<int> interfaces;
    if (code == kSuccess) {
        GArray* radios = nullptr;
        // The four nulls skip the channel rates and the data service and SIM capabilities. The
        // array stays the property of the answer and must not be freed here.
        if (!qmi_message_dms_get_capabilities_output_get_info(capabilities.get(), nullptr, nullptr, nullptr, nullptr,
                                                              &radios, nullptr)) {
            return kMalformedAnswer;
        }
        for (guint i = 0; radios && i < radios->len; ++i) {
            // Elements are read at the enum's underlying integer type, so a radio interface number
            // that libqmi has no name for is passed on as a plain int.
            interfaces.push_back(static_cast<int>(g_array_index(radios, EnumStorage<QmiDmsRadioInterface>, i)));
        }
    }

    const gchar* sku = nullptr;
    const gchar* carrierName = nullptr;
    auto current = WEXAL_QMI_OUTPUT(dms, swi_get_current_firmware);
    // As in GetFirmwareRevisions, failure is tolerated: sku and carrierName stay null and the
    // lookups below receive empty strings.
    if (WEXAL_QMI_ASK(session_, deadline, dms, swi_get_current_firmware, session_.Dms(deadline), nullptr, &current) ==
        kSuccess) {
        qmi_message_dms_swi_get_current_firmware_output_get_sku_id(current.get(), &sku, nullptr);
        qmi_message_dms_swi_get_current_firmware_output_get_carrier(current.get(), &carrierName, nullptr);
    }
    std::vector<int> services;
    session_.Services(&services);

    *firmwareId = FirmwareIdFromSku(Text(sku));
    *technology = TechnologyFromRadioInterfaces(interfaces);
    *carrier = CarrierIdFromName(Text(carrierName));
    // QMI has no region number; 0 stands for "not known".
    *region = 0;
    *gps = GpsCapabilityFromServices(services);
    return kSuccess;
}

uint32_t QmiModem::GetPower(uint32_t* mode) {
    if (mode == nullptr) return kBadArgument;
    const Deadline deadline(TimeoutMs());
    auto answer = WEXAL_QMI_OUTPUT(dms, get_operating_mode);
    const uint32_t code =
        WEXAL_QMI_ASK(session_, deadline, dms, get_operating_mode, session_.Dms(deadline), nullptr, &answer);
    if (code != kSuccess) return code;
    // Held as an integer because the modem may report a mode outside the enum; such a number
    // reaches the caller unchanged.
    EnumStorage<QmiDmsOperatingMode> current = QMI_DMS_OPERATING_MODE_UNKNOWN;
    if (!qmi_message_dms_get_operating_mode_output_get_mode(answer.get(), AsEnum<QmiDmsOperatingMode>(&current),
                                                            nullptr)) {
        return kMalformedAnswer;
    }
    // QMI's operating modes use the tool's numbers (0 online, 2 factory test).
    *mode = static_cast<uint32_t>(current);
    return kSuccess;
}

namespace {
// Shared by SetPower and ResetDevice, which pass their own deadline so that consecutive mode
// changes count against one time limit.
uint32_t SetOperatingMode(QmiSession& session, const Deadline& deadline, QmiDmsOperatingMode mode) {
    QmiMessageDmsSetOperatingModeInput* input = qmi_message_dms_set_operating_mode_input_new();
    qmi_message_dms_set_operating_mode_input_set_mode(input, mode, nullptr);
    auto answer = WEXAL_QMI_OUTPUT(dms, set_operating_mode);
    const uint32_t code = WEXAL_QMI_CHANGE(session, deadline, dms, set_operating_mode, session.Dms(deadline), input, &answer);
    // The input is ours to release, whether or not the change succeeded. The code is kept in a
    // variable so that this line runs on both outcomes.
    qmi_message_dms_set_operating_mode_input_unref(input);
    return code;
}
}  // namespace

// Without the range check a mode of 256 would be cut to its low byte, 0, and put the modem online
// instead of being refused.
uint32_t QmiModem::SetPower(uint32_t mode) {
    // The mode travels in one byte; a larger number is no mode at all.
    if (mode > 0xFF) return ProtocolError(kQmiInvalidArgument);
    const Deadline deadline(TimeoutMs());
    // Has to come before the mode change, so that ModemManager is asked to leave the device alone
    // first. It passes on the node's last path part, "cdc-wdm0" for "/dev/cdc-wdm0", and does
    // nothing without a port. QCWWANDisconnect releases the hold.
    KeepModemManagerAway(deadline);
    return SetOperatingMode(session_, deadline, static_cast<QmiDmsOperatingMode>(mode));
}

uint32_t QmiModem::ResetDevice() {
    // A modem resets only from offline.
    const Deadline deadline(TimeoutMs());
    KeepModemManagerAway(deadline);
    // Both steps run under the one deadline. If going offline fails, its code is returned and the
    // reset is never sent.
    const uint32_t offline = SetOperatingMode(session_, deadline, QMI_DMS_OPERATING_MODE_OFFLINE);
    if (offline != kSuccess) return offline;
    return SetOperatingMode(session_, deadline, QMI_DMS_OPERATING_MODE_RESET);
}

// The record must arrive zero-filled, since just the kind and one further field are written: the
// byte at offset 8 for USB, or the word at offset 12 for PCIe.
uint32_t QmiModem::GetCompositionInfo(uint8_t* record) {
    if (record == nullptr) return kBadArgument;
    if (!session_.IsOpen()) return kNotConnected;
    // A PCIe port is answered from what is known about the port, with no request to the modem; the
    // open session is still required.
    if (port_ && port_->bus == PortBus::kPcie) {
        WritePcieAttachment(record);
        return kSuccess;
    }
    const Deadline deadline(TimeoutMs());
    auto answer = WEXAL_QMI_OUTPUT(dms, swi_get_usb_composition);
    const uint32_t code =
        WEXAL_QMI_ASK(session_, deadline, dms, swi_get_usb_composition, session_.Dms(deadline), nullptr, &answer);
    if (code != kSuccess) return code;
    EnumStorage<QmiDmsSwiUsbComposition> current = QMI_DMS_SWI_USB_COMPOSITION_UNKNOWN;
    // The getter comes first in the chain, so the range tests see the value it stored. The record
    // has one byte for the composition: 300 would be stored as 44, a different composition, so
    // anything outside 0 to 255 is refused and the record left alone.
    if (!qmi_message_dms_swi_get_usb_composition_output_get_current(
            answer.get(), AsEnum<QmiDmsSwiUsbComposition>(&current), nullptr) ||
        current < 0 || current > 0xFF) {
        return kMalformedAnswer;
    }
    WriteUsbComposition(record, static_cast<uint8_t>(current));
    return kSuccess;
}

// The composition is sent as one byte too: 262 would be cut to 6, a real composition, and switch
// the modem to it. Larger numbers get the same protocol error as in SetPower, before ModemManager
// or the modem is involved.
uint32_t QmiModem::VelSetUsbCompExt(uint32_t composition) {
    if (composition > 0xFF) return ProtocolError(kQmiInvalidArgument);
    const Deadline deadline(TimeoutMs());
    KeepModemManagerAway(deadline);
    QmiMessageDmsSwiSetUsbCompositionInput* input = qmi_message_dms_swi_set_usb_composition_input_new();
    qmi_message_dms_swi_set_usb_composition_input_set_current(input, static_cast<QmiDmsSwiUsbComposition>(composition),
                                                              nullptr);
    auto answer = WEXAL_QMI_OUTPUT(dms, swi_set_usb_composition);
    const uint32_t code =
        WEXAL_QMI_CHANGE(session_, deadline, dms, swi_set_usb_composition, session_.Dms(deadline), input, &answer);
    // Released after the request has returned, on success and failure alike; the answer looks
    // after itself through its OutputRef.
    qmi_message_dms_swi_set_usb_composition_input_unref(input);
    return code;
}

}  // namespace wexal::qmi
