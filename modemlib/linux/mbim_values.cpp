#include "mbim_values.h"

namespace wexal::qmi {
namespace {

using namespace mbim_data_class;
constexpr uint32_t kLteFamily = kLte | k5gNsa | k5gSa;
constexpr uint32_t kWcdmaFamily = kUmts | kHsdpa | kHsupa;
constexpr uint32_t kGsmFamily = kGprs | kEdge;
constexpr uint32_t kHdrFamily = k1xEvdo | k1xEvdoRevA | k1xEvdv | k3xRtt | k1xEvdoRevB | kUmb;
constexpr uint32_t kCdmaFamily = k1xRtt;

constexpr uint32_t kTechnologyCdma = 1, kTechnologyUmts = 2, kTechnologyLte = 3, kTechnologyUnknown = 4;

std::optional<int32_t> Coded(uint32_t value, uint32_t highest, int32_t offset) {
    if (value > highest) return std::nullopt;
    return static_cast<int32_t>(value) + offset;
}

}  // namespace

RadioFamily FamilyFromDataClasses(uint32_t classes) {
    if (classes & kLteFamily) return RadioFamily::kLte;
    if (classes & kWcdmaFamily) return RadioFamily::kWcdma;
    if (classes & kGsmFamily) return RadioFamily::kGsm;
    if (classes & kHdrFamily) return RadioFamily::kHdr;
    if (classes & kCdmaFamily) return RadioFamily::kCdma;
    return RadioFamily::kNone;
}

uint32_t TechnologyFromDataClasses(uint32_t classes) {
    switch (FamilyFromDataClasses(classes)) {
    case RadioFamily::kLte: return kTechnologyLte;
    case RadioFamily::kWcdma:
    case RadioFamily::kGsm: return kTechnologyUmts;
    case RadioFamily::kHdr:
    case RadioFamily::kCdma: return kTechnologyCdma;
    case RadioFamily::kNone: break;
    }
    return kTechnologyUnknown;
}

std::optional<int8_t> DbmFromCodedRssi(uint32_t coded) {
    if (coded > 31) return std::nullopt;
    return static_cast<int8_t>(-113 + 2 * static_cast<int>(coded));
}

SignalReadings ReadingsFromMbim(uint32_t codedRssi, RadioFamily family, const std::optional<ExtendedSignal>& extended) {
    SignalReadings readings;
    const std::optional<int8_t> rssi = DbmFromCodedRssi(codedRssi);
    if (!rssi) return readings;
    const ExtendedSignal more = extended.value_or(ExtendedSignal{});
    switch (family) {
    case RadioFamily::kLte: {
        LteReading lte{*rssi, 0, 0, 0};
        // RSRQ in whole dB, as QMI reports it: the half step is dropped
        // toward zero. SNR in tenths of a dB.
        if (auto rsrq = Coded(more.rsrq, 34, -39)) lte.rsrq = static_cast<int8_t>(*rsrq / 2);
        if (auto rsrp = Coded(more.rsrp, 97, -140)) lte.rsrp = static_cast<int16_t>(*rsrp);
        if (auto snr = Coded(more.rssnr, 35, -5)) lte.snr = static_cast<int16_t>(*snr * 10);
        readings.lte = lte;
        break;
    }
    case RadioFamily::kWcdma: {
        WcdmaReading wcdma{*rssi, 0};
        // Ec/Io as QMI counts it: -0.5 dB steps below 0 dB.
        if (auto ecno = Coded(more.ecno, 48, -48)) wcdma.ecio = static_cast<int16_t>(-*ecno);
        readings.wcdma = wcdma;
        break;
    }
    case RadioFamily::kGsm: readings.gsm = GsmReading{*rssi}; break;
    case RadioFamily::kHdr: readings.hdr = HdrReading{*rssi, 0, 0, 0}; break;
    case RadioFamily::kCdma: readings.cdma = CdmaReading{*rssi, 0}; break;
    case RadioFamily::kNone: break;
    }
    return readings;
}

IdentityNumbers IdentityFromDeviceId(std::string_view deviceId, bool cdma) {
    IdentityNumbers numbers;
    if (!cdma) numbers.imei = deviceId;
    else if (deviceId.size() == 8) numbers.esn = deviceId;
    else numbers.meid = deviceId;
    return numbers;
}

std::optional<PinAttempts> AttemptsFromPinAnswer(uint32_t pinId, uint32_t pinType, uint32_t remaining) {
    // 0xFFFFFFFF: the device does not count this PIN's attempts.
    constexpr uint32_t kNotCounted = 0xFFFFFFFFu;
    if (remaining == kNotCounted || (pinId != 1 && pinId != 2)) return std::nullopt;
    const uint8_t count = static_cast<uint8_t>(remaining > 0xFF ? 0xFF : remaining);
    const uint32_t pin = pinId == 1 ? mbim_pin_type::kPin1 : mbim_pin_type::kPin2;
    const uint32_t puk = pinId == 1 ? mbim_pin_type::kPuk1 : mbim_pin_type::kPuk2;
    if (pinType == pin) return PinAttempts{count, std::nullopt};
    if (pinType == puk) return PinAttempts{0, count};
    return std::nullopt;
}

}  // namespace wexal::qmi
