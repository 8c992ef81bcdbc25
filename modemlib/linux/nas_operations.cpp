// Signal strength: the NAS service's Get Signal Info.
#include "qmi_modem.h"
#include "qmi_request.h"
#include "qmi_settings.h"
#include "signal_values.h"

namespace wexal::qmi {
namespace {

SignalReadings ReadingsFrom(QmiMessageNasGetSignalInfoOutput* answer) {
    SignalReadings readings;
    CdmaReading cdma{};
    if (qmi_message_nas_get_signal_info_output_get_cdma_signal_strength(answer, &cdma.rssi, &cdma.ecio, nullptr)) {
        readings.cdma = cdma;
    }
    HdrReading hdr{};
    QmiNasEvdoSinrLevel sinr = QMI_NAS_EVDO_SINR_LEVEL_0;
    if (qmi_message_nas_get_signal_info_output_get_hdr_signal_strength(answer, &hdr.rssi, &hdr.ecio, &sinr, &hdr.io,
                                                                       nullptr)) {
        hdr.sinr = static_cast<int32_t>(sinr);
        readings.hdr = hdr;
    }
    GsmReading gsm{};
    if (qmi_message_nas_get_signal_info_output_get_gsm_signal_strength(answer, &gsm.rssi, nullptr)) readings.gsm = gsm;
    WcdmaReading wcdma{};
    if (qmi_message_nas_get_signal_info_output_get_wcdma_signal_strength(answer, &wcdma.rssi, &wcdma.ecio, nullptr)) {
        readings.wcdma = wcdma;
    }
    LteReading lte{};
    if (qmi_message_nas_get_signal_info_output_get_lte_signal_strength(answer, &lte.rssi, &lte.rsrq, &lte.rsrp,
                                                                       &lte.snr, nullptr)) {
        readings.lte = lte;
    }
    return readings;
}

}  // namespace

uint32_t QmiModem::VelGetSignalStrengthInfo(int8_t* cdmaRssi, int32_t* cdmaEcio, int8_t* hdrRssi, int32_t* hdrEcio,
                                            int32_t* hdrSinr, int32_t* hdrIo, int8_t* gsmRssi, int8_t* wcdmaRssi,
                                            int32_t* wcdmaEcio, int8_t* lteRssi, int8_t* lteRsrq, int32_t* lteRsrp,
                                            int32_t* lteSnr) {
    return GetSignalStrengthInfo(SignalOutputs{cdmaRssi, cdmaEcio, hdrRssi, hdrEcio, hdrSinr, hdrIo, gsmRssi, wcdmaRssi,
                                               wcdmaEcio, lteRssi, lteRsrq, lteRsrp, lteSnr});
}

uint32_t QmiModem::GetSignalStrengthInfo(const SignalOutputs& outputs) {
    const Deadline deadline(TimeoutMs());
    auto answer = WEXAL_QMI_OUTPUT(nas, get_signal_info);
    const uint32_t code = WEXAL_QMI_ASK(session_, deadline, nas, get_signal_info, session_.Nas(deadline), nullptr, &answer);
    if (code != kSuccess) return code;
    WriteSignalValues(ReadingsFrom(answer.get()), outputs);
    return kSuccess;
}

}  // namespace wexal::qmi
