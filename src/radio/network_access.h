// The signal-strength report: one sample of every radio access technology's
// reading, or one FTM level (or verdict against a threshold), written as
// report lines in text (CNetworkAccess) or XML (CNetworkAccessXml).
#pragma once

#include <cstdint>
#include <string>

namespace wexal::run {
class ReportSink;
}
namespace wexal::modem {
class ModemApi;
}
namespace wexal::platform {
class Clock;
}

namespace wexal::radio {

// Results of both report operations.
constexpr int32_t kReportCompleted = 1;
constexpr int32_t kReportReadFailed = 2;

class CNetworkAccess {
public:
    CNetworkAccess(modem::ModemApi& modem, platform::Clock& clock);
    virtual ~CNetworkAccess();
    CNetworkAccess(const CNetworkAccess&) = delete;
    CNetworkAccess& operator=(const CNetworkAccess&) = delete;

    // One line per technology whose RSSI is not 0, in the order LTE, GSM,
    // WCDMA, CDMA, HDR; with `timestamp` every line of the sample carries the
    // same date-time.
    virtual int32_t GetSignalStrength(run::ReportSink& sink, bool timestamp);
    // The level in tenths divided by 10, or "Pass"/"Fail" when `threshold`
    // is not empty (a level equal to the limit passes).
    virtual int32_t GetSignalStrengthFtm(run::ReportSink& sink, uint8_t antenna, uint8_t mode, uint16_t band,
                                         int32_t channel, uint8_t bandwidth, const std::wstring& threshold,
                                         bool timestamp);

protected:
    modem::ModemApi& modem_;
    platform::Clock& clock_;
};

class CNetworkAccessXml : public CNetworkAccess {
public:
    CNetworkAccessXml(modem::ModemApi& modem, platform::Clock& clock);

    int32_t GetSignalStrength(run::ReportSink& sink, bool timestamp) override;
    int32_t GetSignalStrengthFtm(run::ReportSink& sink, uint8_t antenna, uint8_t mode, uint16_t band,
                                 int32_t channel, uint8_t bandwidth, const std::wstring& threshold,
                                 bool timestamp) override;
};

}  // namespace wexal::radio
