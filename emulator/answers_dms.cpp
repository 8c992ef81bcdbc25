// The device management service: identities, revisions, operating mode, the
// SIM's ICCID and PIN through DMS, and the vendor's firmware and USB
// composition messages.
#include "answer.h"
#include "number_list.h"
#include "pin_change_request.h"
#include "qmi_ids.h"
#include "tlv_values.h"

namespace wexal::qmiemu {
namespace {

using sim::FieldKind;
constexpr FieldKind N8 = FieldKind::kNumber8;
constexpr FieldKind N32 = FieldKind::kNumber32;
constexpr FieldKind Text = FieldKind::kText;

constexpr std::string_view kFirmware = "QWF30C_02.33.03.00 r8209 QWGEN-EV-FRMWR2 2019/01/10";
constexpr uint8_t kSupportedCompositions[] = {6, 8, 9, 10, 14, 16, 17, 19, 22};
constexpr uint8_t kModeReset = 4;

// Radio interfaces in QMI's numbers: 1 CDMA 1x, 2 EV-DO, 4 GSM, 5 UMTS, 8 LTE.
void AnswerCapabilities(Answer& a) {
    const std::vector<uint8_t> radios =
        ByteListOr(a.ScenarioText("radioInterfaces"), {4, 5, 8}, "DmsGetCapabilities.radioInterfaces");
    TlvBuilder tlv;
    tlv.U32(a.Number("maxTxRate", 50000000).value_or(0)).U32(a.Number("maxRxRate", 150000000).value_or(0));
    tlv.U8(a.Number("dataService", 3).value_or(0)).U8(a.Number("simCapability", 2).value_or(0));
    tlv.U8(static_cast<int64_t>(radios.size())).Bytes(radios);
    a.Add(0x01, tlv.Take());
}

void AnswerManufacturer(Answer& a) { a.AddText(0x01, a.Text("manufacturer", "Quillmoor Wireless, Incorporated")); }
void AnswerModel(Answer& a) { a.AddText(0x01, a.Text("model", "QW7411")); }
void AnswerRevision(Answer& a) { a.AddText(0x01, a.Text("revision", kFirmware)); }
void AnswerHardwareRevision(Answer& a) { a.AddText(0x01, a.Text("revision", "1.0")); }
void AnswerSoftwareVersion(Answer& a) { a.AddText(0x01, a.Text("version", "QWF30C_02.33.03.00")); }

void AnswerMsisdn(Answer& a) {
    a.AddText(0x01, a.Text("msisdn", "+15555550123"));
    a.AddText(0x10, a.Text("mobileId", "5555550123"));
    a.AddText(0x11, a.Text("imsi", "310410123456789"));
}

void AnswerIds(Answer& a) {
    a.AddText(0x10, a.Text("esn", "80A1B2C3"));
    a.AddText(0x11, a.Text("imei", "359072061234567"));
    a.AddText(0x12, a.Text("meid", "35907206123456"));
}

void AnswerGetOperatingMode(Answer& a) {
    if (auto mode = a.Number("mode", a.Modem().operatingMode)) a.Add(0x01, TlvBuilder().U8(*mode).Take());
    a.Add(0x11, TlvBuilder().U8(0).Take());  // hardware-restricted: no
}

void AnswerSetOperatingMode(Answer& a) {
    const Tlv* tlv = a.Request().Find(0x01);
    if (!tlv || tlv->value.size() != 1) return a.Fail(qmi_error::kMissingArgument);
    // A reset reboots the modem, which comes back online.
    a.Modem().operatingMode = tlv->value[0] == kModeReset ? 0 : tlv->value[0];
}

void AnswerUimGetIccid(Answer& a) { a.AddText(0x01, a.Text("iccid", a.Modem().sim.iccid)); }

void AnswerUimChangePin(Answer& a) {
    const Tlv* tlv = a.Request().Find(0x01);
    PinChangeRequest change;
    if (!tlv || !ReadPinChange(tlv->value, change)) return a.Fail(qmi_error::kMissingArgument);
    AnswerPinChange(a, change);
}

void DescribeUimChangePin(const QmiFrame& request, std::string& out) {
    const Tlv* tlv = request.Find(0x01);
    PinChangeRequest change;
    if (!tlv || !ReadPinChange(tlv->value, change)) return DescribeTlvShapes(request, out);
    out += DescribePinChange(change);
}

void DescribeOneByte(const QmiFrame& request, std::string& out, std::string_view name) {
    const Tlv* tlv = request.Find(0x01);
    if (!tlv || tlv->value.size() != 1 || request.tlvs.size() != 1) return DescribeTlvShapes(request, out);
    out += " " + std::string(name) + "=" + std::to_string(tlv->value[0]);
}
void DescribeSetOperatingMode(const QmiFrame& r, std::string& out) { DescribeOneByte(r, out, "mode"); }
void DescribeSetUsbComposition(const QmiFrame& r, std::string& out) { DescribeOneByte(r, out, "composition"); }

void AnswerVendorCurrentFirmware(Answer& a) {
    a.AddText(0x10, a.Text("model", "QW7411"));
    a.AddText(0x11, a.Text("bootVersion", "QWF30C_02.33.03.00"));
    a.AddText(0x12, a.Text("amssVersion", "QWF30C_02.33.03.00"));
    a.AddText(0x13, a.Text("skuId", "1104405"));
    a.AddText(0x14, a.Text("packageId", "0"));
    a.AddText(0x15, a.Text("carrierId", "4"));
    a.AddText(0x16, a.Text("priVersion", "002.045_000"));
    a.AddText(0x17, a.Text("carrier", "ATT"));
    a.AddText(0x18, a.Text("configVersion", "002.045_000"));
}

void AnswerVendorGetUsbComposition(Answer& a) {
    if (auto current = a.Number("current", a.Modem().composition)) a.Add(0x10, TlvBuilder().U8(*current).Take());
    a.Add(0x11, TlvBuilder().U8(std::size(kSupportedCompositions)).Bytes(kSupportedCompositions).Take());
}

void AnswerVendorSetUsbComposition(Answer& a) {
    const Tlv* tlv = a.Request().Find(0x01);
    if (!tlv || tlv->value.size() != 1) return a.Fail(qmi_error::kMissingArgument);
    for (uint8_t supported : kSupportedCompositions) {
        if (supported == tlv->value[0]) {
            a.Modem().composition = supported;
            return;
        }
    }
    a.Fail(qmi_error::kInvalidArgument);
}

constexpr FieldEntry kCapabilityFields[] = {{"radioInterfaces", Text}, {"maxTxRate", N32}, {"maxRxRate", N32},
                                           {"dataService", N8},       {"simCapability", N8}};
constexpr FieldEntry kManufacturerFields[] = {{"manufacturer", Text}};
constexpr FieldEntry kModelFields[] = {{"model", Text}};
constexpr FieldEntry kRevisionFields[] = {{"revision", Text}};
constexpr FieldEntry kVersionFields[] = {{"version", Text}};
constexpr FieldEntry kMsisdnFields[] = {{"msisdn", Text}, {"mobileId", Text}, {"imsi", Text}};
constexpr FieldEntry kIdsFields[] = {{"esn", Text}, {"imei", Text}, {"meid", Text}};
constexpr FieldEntry kModeFields[] = {{"mode", N8}};
constexpr FieldEntry kIccidFields[] = {{"iccid", Text}};
constexpr FieldEntry kFirmwareFields[] = {{"model", Text},      {"bootVersion", Text}, {"amssVersion", Text},
                                         {"skuId", Text},      {"packageId", Text},   {"carrierId", Text},
                                         {"priVersion", Text}, {"carrier", Text},     {"configVersion", Text}};
constexpr FieldEntry kCompositionFields[] = {{"current", N8}};

const MessageEntry kMessages[] = {
    {"DmsGetCapabilities", service::kDms, dms::kGetCapabilities, kCapabilityFields, AnswerCapabilities},
    {"DmsGetManufacturer", service::kDms, dms::kGetManufacturer, kManufacturerFields, AnswerManufacturer},
    {"DmsGetModel", service::kDms, dms::kGetModel, kModelFields, AnswerModel},
    {"DmsGetRevision", service::kDms, dms::kGetRevision, kRevisionFields, AnswerRevision},
    {"DmsGetMsisdn", service::kDms, dms::kGetMsisdn, kMsisdnFields, AnswerMsisdn},
    {"DmsGetIds", service::kDms, dms::kGetIds, kIdsFields, AnswerIds},
    {"DmsUimChangePin", service::kDms, dms::kUimChangePin, {}, AnswerUimChangePin, DescribeUimChangePin},
    {"DmsGetHardwareRevision", service::kDms, dms::kGetHardwareRevision, kRevisionFields, AnswerHardwareRevision},
    {"DmsGetOperatingMode", service::kDms, dms::kGetOperatingMode, kModeFields, AnswerGetOperatingMode},
    {"DmsSetOperatingMode", service::kDms, dms::kSetOperatingMode, {}, AnswerSetOperatingMode,
     DescribeSetOperatingMode},
    {"DmsUimGetIccid", service::kDms, dms::kUimGetIccid, kIccidFields, AnswerUimGetIccid},
    {"DmsGetSoftwareVersion", service::kDms, dms::kGetSoftwareVersion, kVersionFields, AnswerSoftwareVersion},
    {"DmsVendorGetCurrentFirmware", service::kDms, dms::kVendorGetCurrentFirmware, kFirmwareFields,
     AnswerVendorCurrentFirmware},
    {"DmsVendorGetUsbComposition", service::kDms, dms::kVendorGetUsbComposition, kCompositionFields,
     AnswerVendorGetUsbComposition},
    {"DmsVendorSetUsbComposition", service::kDms, dms::kVendorSetUsbComposition, {}, AnswerVendorSetUsbComposition,
     DescribeSetUsbComposition},
};

}  // namespace

std::span<const MessageEntry> DmsMessages() { return kMessages; }

}  // namespace wexal::qmiemu
