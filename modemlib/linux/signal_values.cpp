#include "signal_values.h"

namespace wexal::qmi {
namespace {
template <class Slot, class Value>
void Put(Slot* slot, Value value) {
    if (slot != nullptr) *slot = static_cast<Slot>(value);
}
}  // namespace

void WriteSignalValues(const SignalReadings& readings, const SignalOutputs& out) {
    const CdmaReading cdma = readings.cdma.value_or(CdmaReading{});
    const HdrReading hdr = readings.hdr.value_or(HdrReading{});
    const GsmReading gsm = readings.gsm.value_or(GsmReading{});
    const WcdmaReading wcdma = readings.wcdma.value_or(WcdmaReading{});
    const LteReading lte = readings.lte.value_or(LteReading{});
    Put(out.cdmaRssi, cdma.rssi);
    Put(out.cdmaEcio, cdma.ecio);
    Put(out.hdrRssi, hdr.rssi);
    Put(out.hdrEcio, hdr.ecio);
    Put(out.hdrSinr, hdr.sinr);
    Put(out.hdrIo, hdr.io);
    Put(out.gsmRssi, gsm.rssi);
    Put(out.wcdmaRssi, wcdma.rssi);
    Put(out.wcdmaEcio, wcdma.ecio);
    Put(out.lteRssi, lte.rssi);
    Put(out.lteRsrq, lte.rsrq);
    Put(out.lteRsrp, lte.rsrp);
    Put(out.lteSnr, lte.snr);
}

}  // namespace wexal::qmi
