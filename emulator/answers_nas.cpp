// The network access service: the signal information of every radio
// technology the modem currently measures.
#include "answer.h"
#include "qmi_ids.h"
#include "tlv_values.h"

namespace wexal::qmiemu {
namespace {

using sim::FieldKind;
constexpr FieldKind N8 = FieldKind::kNumber8;
constexpr FieldKind N32 = FieldKind::kNumber32;

struct SignalValue {
    std::string_view field;
    int bytes;  // width on the wire
    int64_t fallback;
};

struct Technology {
    std::string_view presence;  // field that switches the technology's TLV on or off
    uint8_t tlv;
    bool presentByDefault;
    std::span<const SignalValue> values;
};

// Units as QMI carries them: RSSI, RSRP and Io in dBm, Ec/Io in -0.5 dB,
// RSRQ in dB, LTE SNR in 0.1 dB, HDR SINR as a level of 0-8.
constexpr SignalValue kCdma[] = {{"cdmaRssi", 1, -75}, {"cdmaEcio", 2, 10}};
constexpr SignalValue kHdr[] = {{"hdrRssi", 1, -80}, {"hdrEcio", 2, 12}, {"hdrSinr", 1, 5}, {"hdrIo", 4, -90}};
constexpr SignalValue kGsm[] = {{"gsmRssi", 1, -70}};
constexpr SignalValue kWcdma[] = {{"wcdmaRssi", 1, -72}, {"wcdmaEcio", 2, 8}};
constexpr SignalValue kLte[] = {{"lteRssi", 1, -62}, {"lteRsrq", 1, -9}, {"lteRsrp", 2, -93}, {"lteSnr", 2, 120}};

constexpr Technology kTechnologies[] = {
    {"cdma", 0x10, false, kCdma}, {"hdr", 0x11, false, kHdr},  {"gsm", 0x12, false, kGsm},
    {"wcdma", 0x13, false, kWcdma}, {"lte", 0x14, true, kLte},
};

// A technology is reported when its presence field says so; without that
// field, when it is on by default or the scenario gives any of its values.
bool IsPresent(const Answer& a, const Technology& technology) {
    if (a.IsSet(technology.presence)) return a.Number(technology.presence, 0).value_or(0) != 0;
    if (technology.presentByDefault) return true;
    for (const SignalValue& value : technology.values) {
        if (a.IsSet(value.field)) return true;
    }
    return false;
}

void AnswerSignalInfo(Answer& a) {
    for (const Technology& technology : kTechnologies) {
        if (!IsPresent(a, technology)) continue;
        TlvBuilder tlv;
        for (const SignalValue& value : technology.values) {
            const int64_t number = a.Number(value.field, value.fallback).value_or(value.fallback);
            if (value.bytes == 1) tlv.U8(number);
            else if (value.bytes == 2) tlv.U16(number);
            else tlv.U32(number);
        }
        a.Add(technology.tlv, tlv.Take());
    }
}

constexpr FieldEntry kSignalFields[] = {
    {"cdma", N8},     {"cdmaRssi", N8},  {"cdmaEcio", N32}, {"hdr", N8},       {"hdrRssi", N8},   {"hdrEcio", N32},
    {"hdrSinr", N8},  {"hdrIo", N32},    {"gsm", N8},       {"gsmRssi", N8},   {"wcdma", N8},     {"wcdmaRssi", N8},
    {"wcdmaEcio", N32}, {"lte", N8},     {"lteRssi", N8},   {"lteRsrq", N8},   {"lteRsrp", N32},  {"lteSnr", N32},
};

const MessageEntry kMessages[] = {
    {"NasGetSignalInfo", service::kNas, nas::kGetSignalInfo, kSignalFields, AnswerSignalInfo},
};

}  // namespace

std::span<const MessageEntry> NasMessages() { return kMessages; }

}  // namespace wexal::qmiemu
