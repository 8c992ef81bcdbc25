// NAS Get Signal Info carries exactly the thirteen values of
// VelGetSignalStrengthInfo, one TLV per radio technology. They pass in
// QMI's own units, as the modem reports them: RSSI, RSRP and HDR Io in dBm,
// RSRQ in dB, Ec/Io as a count of -0.5 dB steps, LTE SNR in 0.1 dB, HDR SINR
// as QMI's level 0 to 8. A technology the modem leaves out reads 0 in every
// value: an RSSI of 0 is how the tool tells that a technology is absent.
#pragma once

#include <cstdint>
#include <optional>

namespace wexal::qmi {

struct CdmaReading { int8_t rssi; int16_t ecio; };
struct HdrReading { int8_t rssi; int16_t ecio; int32_t sinr; int32_t io; };
struct GsmReading { int8_t rssi; };
struct WcdmaReading { int8_t rssi; int16_t ecio; };
struct LteReading { int8_t rssi; int8_t rsrq; int16_t rsrp; int16_t snr; };

struct SignalReadings {
    std::optional<CdmaReading> cdma;
    std::optional<HdrReading> hdr;
    std::optional<GsmReading> gsm;
    std::optional<WcdmaReading> wcdma;
    std::optional<LteReading> lte;
};

// The thirteen out-values in the ABI's order. Null pointers are skipped.
struct SignalOutputs {
    int8_t* cdmaRssi; int32_t* cdmaEcio;
    int8_t* hdrRssi; int32_t* hdrEcio; int32_t* hdrSinr; int32_t* hdrIo;
    int8_t* gsmRssi;
    int8_t* wcdmaRssi; int32_t* wcdmaEcio;
    int8_t* lteRssi; int8_t* lteRsrq; int32_t* lteRsrp; int32_t* lteSnr;
};

// Writes every value, 0 for an absent technology. The 16-bit values widen
// with their sign, so the tool's "low 16 bits, signed" reads them unchanged.
void WriteSignalValues(const SignalReadings& readings, const SignalOutputs& out);

}  // namespace wexal::qmi
