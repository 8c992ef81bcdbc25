#include "run/report_record.h"

#include <algorithm>

#include "run/timestamp.h"

namespace wexal::run {

ReportTime ReportTime::From(const Timestamp& time) {
    ReportTime out;
    out.calendarTime = time.value();
    out.year = time.Year();
    out.month = time.Month();
    out.day = time.Day();
    out.hour = time.Hour();
    out.minute = time.Minute();
    out.second = time.Second();
    return out;
}

SignalSamplingRecord& ReportRecord::SignalStrength() {
    if (!signalStrength) signalStrength.emplace();
    return *signalStrength;
}

FtmSweepRecord& ReportRecord::FtmSweep() {
    if (!ftmSweep) ftmSweep.emplace();
    return *ftmSweep;
}

bool ReportRecord::HasFailedVerdict() const {
    if (!ftmSweep) return false;
    return std::any_of(ftmSweep->measurements.begin(), ftmSweep->measurements.end(),
                       [](const FtmMeasurement& m) { return m.errorCode == 0 && m.passed == false; });
}

bool ReportRecord::HasFailedOperation() const {
    if (deviceConfiguration && deviceConfiguration->firmwareInfoCode != 0) return true;
    if (imei && imei->errorCode != 0) return true;
    if (iccid && iccid->errorCode != 0) return true;
    if (signalStrength) {
        for (const SignalSample& sample : signalStrength->samples) {
            if (sample.errorCode != 0) return true;
        }
    }
    if (ftmSweep) {
        if (!ftmSweep->enteredFtm || !ftmSweep->leftFtm) return true;
        for (const FtmMeasurement& m : ftmSweep->measurements) {
            if (m.errorCode != 0) return true;
        }
    }
    return false;
}

}  // namespace wexal::run
