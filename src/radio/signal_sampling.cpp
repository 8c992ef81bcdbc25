#include "radio/signal_sampling.h"

#include <string>

#include "common/text/number.h"
#include "run/report_sink.h"
#include "run/switch_table.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/termination.h"

namespace wexal::radio {

bool Terminating(RadioPorts& ports) { return ports.termination != nullptr && ports.termination->Requested(); }

std::unique_ptr<CNetworkAccess> MakeNetworkAccess(bool xml, RadioPorts& ports) {
    if (xml) return std::make_unique<CNetworkAccessXml>(ports.modem, ports.clock);
    return std::make_unique<CNetworkAccess>(ports.modem, ports.clock);
}

void RunSignalStrengthSampling(const run::SwitchTable& switches, run::ReportSink& sink, bool xml,
                               bool timestamp, std::unique_ptr<CNetworkAccess>& slot, RadioPorts& ports) {
    slot = MakeNetworkAccess(xml, ports);

    const std::wstring countText = switches.GetSwitchValue(L"-rs", 0);
    int32_t count = countText.empty() ? 1 : text::WToI(countText);
    sink.record().SignalStrength().requestedSamples = count > 0 ? count : 0;

    sink.WriteLine(xml ? L"\t<SingnalStrengths>\r\n" : L"===== Signal strength =====\r\n");
    while (count > 0) {
        --count;
        if (ports.console.KeyPending() || Terminating(ports)) break;
        slot->GetSignalStrength(sink, timestamp);
        if (!platform::PauseUnlessTerminated(ports.clock, ports.termination, 1000)) break;
    }
    if (xml) sink.WriteLine(L"\n\t</SingnalStrengths>\r\n");
}

}  // namespace wexal::radio
