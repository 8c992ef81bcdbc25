/*
 * Reads signal levels from the modem, and for each read adds an entry to the run's record and
 * writes lines to the report sink. One shared path serves the ordinary sample and another the FTM
 * measurement; the text and XML classes differ in the table of format strings they pass in and,
 * for samples, in the failure line. The record entry is made before the result is checked, so a
 * failed read still leaves its error code there. Formats and arguments are matched by position
 * alone.
 */
#include "radio/network_access.h"

#include "common/text/format.h"
#include "common/text/number.h"
#include "common/toolbox/toolboxdebug.h"
#include "run/report_sink.h"
#include "run/timestamp.h"
#include "abi/modem_api.h"
#include "radio/signal_strength_info.h"

namespace wexal::radio {
namespace {

using text::FormatLine;

// Takes the low half of the slot as a signed 16-bit number and ignores the upper half: 0x0000FF9C
// and 0xFFFFFF9C both give -100.
int32_t Low16Signed(uint32_t slot) { return static_cast<int16_t>(static_cast<uint16_t>(slot & 0xFFFFu)); }

struct LineFormats {
    const wchar_t* plain;
    const wchar_t* dated;  // the same line with the date-time fields first
};

// The lines one report form writes for a sample, technology by technology.
struct SampleForm {
    // A dated sample format takes six date-time numbers and then the values of the plain one in
    // the same order. SampleLine passes them by position, so an edited format must keep their
    // count and order.
    LineFormats lte;
    LineFormats gsm;
    LineFormats wcdma;
    LineFormats cdma;
    LineFormats hdr;
};

// The pairs fill SampleForm in the order of its members: LTE, GSM, WCDMA, CDMA, HDR. Two swapped
// pairs would still compile and put values under the wrong names.
constexpr SampleForm kTextSample = {
    {L"  LTE Rssi==%i LteRsrp=%i LteRsrq=%i LteSnr=%i\r\n",
     L"  DateTime=\"%d/%d/%d %d:%d:%d\" LTE Rssi=%i LteRsrp=%i LteRsrq=%i LteSnr=%i\r\n"},
    {L"  GSM Rssi:\t\t%i\r\n", L"  DateTime=\"%d/%d/%d %d:%d:%d\" GSM Rssi=%i\r\n"},
    {L"  WcdmaRssi=%i WcdmaEcio=%i\r\n", L"  DateTime=\"%d/%d/%d %d:%d:%d\" WcdmaRssi=%i WcdmaEcio=%i\r\n"},
    {L"  CdmaRssi=%i CdmaEcio=%i\r\n", L"  DateTime=\"%d/%d/%d %d:%d:%d\" CdmaRssi=%i CdmaEcio=%i\r\n"},
    {L"  HdrRssi=%i HdrEcio=%i HdrSinr=%i HdrIo=%i\r\n",
     L"  DateTime=\"%d/%d/%d %d:%d:%d\" HdrRssi=%i HdrEcio=%i HdrSinr=%i HdrIo=%i\r\n"},
};

constexpr SampleForm kXmlSample = {
    {L"\t\t<SS LTERssi=\"%i\" LteRsrp=\"%i\" LteRsrq=\"%i\" LteSnr=\"%i\"/>\r\n",
     L"\t\t<SS DateTime=\"%d/%d/%d %d:%d:%d\" LTERssi=\"%i\" LteRsrp=\"%i\" LteRsrq=\"%i\" LteSnr=\"%i\"/>\r\n"},
    {L"\t\t<SS GsmRssi=\"%i\"/>\r\n", L"\t\t<SS DateTime=\"%d/%d/%d %d:%d:%d\" GsmRssi=\"%i\"/>\r\n"},
    {L"\t\t<SS WcdmaRssi=\"%i\" WcdmaEcio=\"%i\"/>\r\n",
     L"\t\t<SS DateTime=\"%d/%d/%d %d:%d:%d\" WcdmaRssi=\"%i\" WcdmaEcio=\"%i\"/>\r\n"},
    {L"\t\t<SS CdmaRssi=\"%i\" CdmaEcio=\"%i\"/>\r\n",
     L"\t\t<SS DateTime=\"%d/%d/%d %d:%d:%d\" CdmaRssi=\"%i\" CdmaEcio=\"%i\"/>\r\n"},
    {L"\t\t<SS HdrRssi=\"%i\" HdrEcio=\"%i\" HdrSinr=\"%i\" HdrIo=\"%i\"/>\r\n",
     L"\t\t<SS DateTime=\"%d/%d/%d %d:%d:%d\" HdrRssi=\"%i\" HdrEcio=\"%i\" HdrSinr=\"%i\" HdrIo=\"%i\"/>\r\n"},
};

// The lines one report form writes for an FTM measurement.
struct FtmForm {
    const wchar_t* failure;
    // A format with one %i, filled with the level in whole units.
    const wchar_t* levelTrace;
    // In both pairs of this form the dated format takes the value first and the six date-time
    // numbers after it, the reverse of a sample's. They therefore go through FtmLine; SampleLine
    // would hand the year to the verdict's %s.
    LineFormats verdict;
    LineFormats level;
};

constexpr FtmForm kTextFtm = {
    L"  Failed to get Signal Strength FTM.\r\n",
    L"SignalStrength FTM=%i",
    {L"   SignalStrength=%s \r\n", L"   SignalStrength=%s DateTime=\"%d/%d/%d %d:%d:%d\"\r\n"},
    {L"   SignalStrength=%i \r\n", L"   SignalStrength=%i DateTime=\"%d/%d/%d %d:%d:%d\"\r\n"},
};

// These strings are only content: the FTM sweep writes the opening tag before the measurement and
// the closing tag after it, so none of them, the failure text included, may open or close that
// element.
constexpr FtmForm kXmlFtm = {
    L"\r\n\t\tFailed to get Signal Strength FTM",
    L"SignalStrength=%i",
    {L"%s", L"\r\n\t\t<SS SignalStrength=\"%s\" DateTime=\"%d/%d/%d %d:%d:%d\"/>"},
    {L"%i", L"\r\n\t\t<SS SignalStrength=\"%i\" DateTime=\"%d/%d/%d %d:%d:%d\"/>"},
};

// A sample line: the date-time fields lead the arguments when a time is given.
template <class... A>
std::wstring SampleLine(const LineFormats& formats, const run::Timestamp* time, const A&... values) {
    if (time == nullptr) return FormatLine(formats.plain, values...);
    return FormatLine(formats.dated, time->Year(), time->Month(), time->Day(), time->Hour(), time->Minute(),
                      time->Second(), values...);
}

// An FTM line: the date-time fields follow the value when a time is given.
template <class V>
std::wstring FtmLine(const LineFormats& formats, const run::Timestamp* time, const V& value) {
    if (time == nullptr) return FormatLine(formats.plain, value);
    return FormatLine(formats.dated, value, time->Year(), time->Month(), time->Day(), time->Hour(), time->Minute(),
                      time->Second());
}

// The modem call fills thirteen slots by position. lteRsrq comes before lteRsrp here, while the
// report prints RSRP first, so neither list can be copied from the other.
uint32_t ReadSignalStrengthInfo(modem::ModemApi& modem, SignalStrengthInfo* info) {
    return modem.VelGetSignalStrengthInfo(&info->cdmaRssi, &info->cdmaEcio, &info->hdrRssi, &info->hdrEcio,
                                          &info->hdrSinr, &info->hdrIo, &info->gsmRssi, &info->wcdmaRssi,
                                          &info->wcdmaEcio, &info->lteRssi, &info->lteRsrq, &info->lteRsrp,
                                          &info->lteSnr);
}

// Copies all the levels, also those of a technology whose RSSI is 0 and which gets no report line,
// so the record can hold more than the report shows. RSRP and SNR take the same sign conversion as
// in the printed line, which keeps the two in agreement.
void NoteSample(const SignalStrengthInfo& info, const run::Timestamp* time, run::SignalSample* noted) {
    if (time != nullptr) noted->time = run::ReportTime::From(*time);
    noted->lteRssi = info.lteRssi;
    noted->lteRsrp = Low16Signed(info.lteRsrp);
    noted->lteRsrq = info.lteRsrq;
    noted->lteSnr = Low16Signed(info.lteSnr);
    noted->gsmRssi = info.gsmRssi;
    noted->wcdmaRssi = info.wcdmaRssi;
    noted->wcdmaEcio = info.wcdmaEcio;
    noted->cdmaRssi = info.cdmaRssi;
    noted->cdmaEcio = info.cdmaEcio;
    noted->hdrRssi = info.hdrRssi;
    noted->hdrEcio = info.hdrEcio;
    noted->hdrSinr = info.hdrSinr;
    noted->hdrIo = info.hdrIo;
}

// Returns the read's result code; writes the lines only when it succeeded.
uint32_t WriteSample(modem::ModemApi& modem, platform::Clock& clock, run::ReportSink& sink, bool timestamp,
                     const SampleForm& form) {
    SignalStrengthInfo info;
    // The levels in info are used only after the result code has proved to be 0.
    const uint32_t rc = ReadSignalStrengthInfo(modem, &info);
    TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"::VelGetSignalStrengthInfo: return= %i", static_cast<int32_t>(rc));
    // The reference points into the list of samples and may not survive another append, so it is
    // used only within this call.
    run::SignalSample& noted = sink.record().SignalStrength().samples.emplace_back();
    noted.errorCode = rc;
    if (rc != 0) return rc;

    // One time for the whole sample, taken right after the modem answered.
    run::Timestamp now(clock);
    now.SetNow();
    // A null time selects the undated formats and leaves the time in the record untouched.
    const run::Timestamp* time = timestamp ? &now : nullptr;
    NoteSample(info, time, &noted);

    // An RSSI of 0 is taken as no reading and drops the technology's whole line, whatever its
    // other values are; the blocks below follow the same rule. With all five at 0 the sample still
    // counts as read, though no line is written.
    if (info.lteRssi != 0) {
        TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"LteRssi=%i", info.lteRssi);
        sink.WriteLine(SampleLine(form.lte, time, info.lteRssi, Low16Signed(info.lteRsrp), info.lteRsrq,
                                  Low16Signed(info.lteSnr)));
    }
    if (info.gsmRssi != 0) {
        TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"GsmRssi=%i", info.gsmRssi);
        sink.WriteLine(SampleLine(form.gsm, time, info.gsmRssi));
    }
    if (info.wcdmaRssi != 0) {
        TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"WcdmaRssi=%i WcdmaEcio=%i", info.wcdmaRssi, info.wcdmaEcio);
        sink.WriteLine(SampleLine(form.wcdma, time, info.wcdmaRssi, info.wcdmaEcio));
    }
    if (info.cdmaRssi != 0) {
        TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"CdmaRssi=%i CdmaEcio=%i", info.cdmaRssi, info.cdmaEcio);
        sink.WriteLine(SampleLine(form.cdma, time, info.cdmaRssi, info.cdmaEcio));
    }
    if (info.hdrRssi != 0) {
        TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"HdrRssi=%i HdrEcio=%i HdrSinr=%i HdrIo=%i", info.hdrRssi,
                 info.hdrEcio, info.hdrSinr, info.hdrIo);
        sink.WriteLine(SampleLine(form.hdr, time, info.hdrRssi, info.hdrEcio, info.hdrSinr, info.hdrIo));
    }
    return 0;
}

// Makes one FTM read and reports it as a level, or as Pass or Fail when a threshold is given. The
// returned code does not stop the sweep, which ignores it and goes on to the next combination.
int32_t WriteFtmMeasurement(modem::ModemApi& modem, platform::Clock& clock, run::ReportSink& sink,
                            uint8_t antenna, uint8_t mode, uint16_t band, int32_t channel, uint8_t bandwidth,
                            const std::wstring& threshold, bool timestamp, const FtmForm& form) {
    uint32_t raw = 0;
    const uint32_t rc = modem.VelNasGetRssiFtm(antenna, mode, band, channel, bandwidth, &raw);
    TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"::VelNasGetRssiFtm: return= %i", static_cast<int32_t>(rc));
    run::FtmMeasurement& noted = sink.record().FtmSweep().measurements.emplace_back();
    noted.antenna = antenna;
    noted.mode = mode;
    noted.band = band;
    noted.channel = channel;
    noted.bandwidth = bandwidth;
    noted.errorCode = rc;
    // The combination and the code are noted by now; after a failure the level, time and verdict
    // stay as the new entry had them.
    if (rc != 0) {
        sink.WriteLine(form.failure);
        return kReportReadFailed;
    }

    // The library gives tenths; the report shows whole units, cut toward zero.
    const int16_t level = static_cast<int16_t>(Low16Signed(raw) / 10);

    run::Timestamp now(clock);
    now.SetNow();
    const run::Timestamp* time = timestamp ? &now : nullptr;

    TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, form.levelTrace, level);
    // A raw value of 0x0000FC7F has -897 in its low half, which is noted as -89.
    noted.level = level;
    if (time != nullptr) noted.time = run::ReportTime::From(*time);
    // Without a threshold nothing is judged, and the record's passed field is not set.
    if (threshold.empty()) {
        sink.WriteLine(FtmLine(form.level, time, static_cast<int32_t>(level)));
    } else {
        const int32_t limit = text::WToI(threshold);
        // The limit is in whole units, counts as a pass itself and is compared with the level
        // after the cut: a raw -809 becomes -80, which passes a limit of -80 but not one of -81.
        noted.passed = level <= limit;
        sink.WriteLine(FtmLine(form.verdict, time, *noted.passed ? L"Pass" : L"Fail"));
    }
    return kReportCompleted;
}

}  // namespace

CNetworkAccess::CNetworkAccess(modem::ModemApi& modem, platform::Clock& clock) : modem_(modem), clock_(clock) {
    TBD_CALL_SCOPE(L"CNetworkAccess::CNetworkAccess()");
}

CNetworkAccess::~CNetworkAccess() { TBD_CALL_SCOPE(L"CNetworkAccess::~CNetworkAccess()"); }

// WriteSample sends nothing to the sink when the read fails, so the failure line is added here.
// The code is printed as signed, so one with its top bit set shows as a negative number.
int32_t CNetworkAccess::GetSignalStrength(run::ReportSink& sink, bool timestamp) {
    const uint32_t rc = WriteSample(modem_, clock_, sink, timestamp, kTextSample);
    if (rc == 0) return kReportCompleted;
    sink.WriteLine(FormatLine(L"  Failed to get Signal Strength Info (error code: %i).\r\n", static_cast<int32_t>(rc)));
    return kReportReadFailed;
}

// The failure line comes from the form table here, not from this method as it does for a sample,
// so choosing the form is all that is left to do.
int32_t CNetworkAccess::GetSignalStrengthFtm(run::ReportSink& sink, uint8_t antenna, uint8_t mode,
                                             uint16_t band, int32_t channel, uint8_t bandwidth,
                                             const std::wstring& threshold, bool timestamp) {
    return WriteFtmMeasurement(modem_, clock_, sink, antenna, mode, band, channel, bandwidth, threshold, timestamp,
                               kTextFtm);
}

// The base part has traced its own construction already; the call tracer
// shows the XML object's construction as a second scope of the same name.
CNetworkAccessXml::CNetworkAccessXml(modem::ModemApi& modem, platform::Clock& clock) : CNetworkAccess(modem, clock) {
    TBD_CALL_SCOPE(L"CNetworkAccess::CNetworkAccess()");
}

int32_t CNetworkAccessXml::GetSignalStrength(run::ReportSink& sink, bool timestamp) {
    const uint32_t rc = WriteSample(modem_, clock_, sink, timestamp, kXmlSample);
    if (rc == 0) return kReportCompleted;
    // This element carries no error code; the sample's entry in the record still has it.
    sink.WriteLine(L"\t<SignalStrength>Failed to get Signal Strength</SignalStrength>\r\n");
    return kReportReadFailed;
}

// Has to run between the sweep's opening and closing tags; called on its own it would leave bare
// text in the report.
int32_t CNetworkAccessXml::GetSignalStrengthFtm(run::ReportSink& sink, uint8_t antenna, uint8_t mode,
                                                uint16_t band, int32_t channel, uint8_t bandwidth,
                                                const std::wstring& threshold, bool timestamp) {
    return WriteFtmMeasurement(modem_, clock_, sink, antenna, mode, band, channel, bandwidth, threshold, timestamp,
                               kXmlFtm);
}

}  // namespace wexal::radio
