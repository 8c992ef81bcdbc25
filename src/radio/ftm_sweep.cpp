#include "radio/ftm_sweep.h"

#include <string>

#include "common/text/format.h"
#include "common/text/number.h"
#include "run/report_sink.h"
#include "run/switch_table.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/termination.h"
#include "radio/ftm_selections.h"
#include "radio/signal_sampling.h"

namespace wexal::radio {
namespace {

using text::FormatLine;

constexpr int32_t kPowerModeFailed = 2;

struct Combination {
    uint8_t antenna;
    uint8_t mode;
    uint16_t band;
    int32_t channel;
    uint8_t bandwidth;
};

// One measurement block: heading, the level or verdict, and (XML) the close.
void MeasureCombination(const Combination& c, run::ReportSink& sink, bool xml, bool timestamp,
                        const std::wstring& threshold, CNetworkAccess& report) {
    const int32_t antenna = c.antenna;
    const int32_t mode = c.mode;
    const int32_t band = c.band;
    const int32_t bandwidth = c.bandwidth;
    if (xml) {
        sink.WriteLine(FormatLine(
            L"\t<SingnalStrengthFTM Antenna=\"%d\" Mode=\"%d\" Band=\"%d\" Channel=\"%d\" Bandwidth=\"%d\">", antenna,
            mode, band, c.channel, bandwidth));
    } else {
        sink.WriteLine(L"===== Signal strength FTM =====\r\n");
        sink.WriteLine(FormatLine(L"  Antenna: %d Mode: %d Band: %d Channel: %d Bandwidth: %d\r\n", antenna, mode,
                                  band, c.channel, bandwidth));
    }
    report.GetSignalStrengthFtm(sink, c.antenna, c.mode, c.band, c.channel, c.bandwidth, threshold, timestamp);
    if (xml) sink.WriteLine(L"</SingnalStrengthFTM>\r\n");
}

// Measures every selected combination until a key is pressed or the run is
// asked to end. A selection
// depends on nothing but its switch value (and, for bandwidths, the mode), so
// each is built once per sweep: the loops measure exactly what rebuilding it
// on every pass would give, and a list that is too long is traced once.
void MeasureAll(const run::SwitchTable& switches, run::ReportSink& sink, bool xml, bool timestamp,
                const std::wstring& threshold, CNetworkAccess& report, RadioPorts& ports) {
    const AntennaSet antennas = SelectAntennas(switches.GetSwitchValue(L"-ant", 0));
    const ModeSet modes = SelectModes(switches.GetSwitchValue(L"-mod", 0));
    const BandList bands = ParseBandList(switches.GetSwitchValue(L"-bnd", 0));
    const ChannelList channels = ParseChannelList(switches.GetSwitchValue(L"-cha", 0));
    for (uint8_t antenna : antennas) {
        if (antenna == kNotSelected) continue;
        for (uint8_t mode : modes) {
            if (mode == kNotSelected) continue;
            const BandwidthSet bandwidths = SelectBandwidths(mode, switches.GetSwitchValue(L"-bw", 0));
            for (uint16_t band : bands) {
                if (band == kBandListEnd) break;
                for (int32_t channel : channels) {
                    if (channel == kChannelListEnd) break;
                    for (uint8_t bandwidth : bandwidths) {
                        if (bandwidth == kNotSelected) continue;
                        MeasureCombination({antenna, mode, band, channel, bandwidth}, sink, xml, timestamp,
                                           threshold, report);
                        if (ports.console.KeyPending() || Terminating(ports)) return;
                        if (!platform::PauseUnlessTerminated(ports.clock, ports.termination, 1000)) return;
                    }
                }
            }
        }
    }
}

}  // namespace

void RunFtmSweep(const run::SwitchTable& switches, run::ReportSink& sink, bool xml, bool timestamp,
                 const PowerModeSwitch& setPowerMode, std::unique_ptr<CNetworkAccess>& slot, RadioPorts& ports) {
    run::FtmSweepRecord& noted = sink.record().FtmSweep();
    noted.enteredFtm = setPowerMode(kPowerModeFtm) != kPowerModeFailed;
    if (!noted.enteredFtm) {
        if (xml) {
            // Closed here so that the report document stays well-formed.
            sink.WriteLine(L"\t<SingnalStrengthFTM>\n\t\tFailed to set the device to FTM");
            sink.WriteLine(L"</SingnalStrengthFTM>\r\n");
        } else {
            sink.WriteLine(L"====== SingnalStrengthFTM ======\n  Failed to set the device to FTM");
        }
    } else {
        const std::wstring threshold =
            switches.HasSwitch(L"-th") ? switches.GetSwitchValue(L"-th", 0) : std::wstring();
        if (!threshold.empty()) noted.threshold = text::WToI(threshold);
        slot = MakeNetworkAccess(xml, ports);
        MeasureAll(switches, sink, xml, timestamp, threshold, *slot, ports);
    }
    // Leaving FTM is due on every path: after a failed entry, a key press, a
    // request to end the run or the last measurement.
    noted.leftFtm = setPowerMode(kPowerModeOnline) != kPowerModeFailed;
    if (!noted.leftFtm) sink.WriteLine(L"  Failed to take the device out of FTM");
}

}  // namespace wexal::radio
