// What every radio test stands on: a strict modem double, the console and
// clock doubles, a report sink and the ports bundle over them.
#pragma once

#include <gmock/gmock.h>

#include <vector>

#include "fakes/fake_clock.h"
#include "fakes/fake_console.h"
#include "fakes/mock_modem.h"
#include "run/report_sink.h"
#include "run/switch_table.h"
#include "radio/radio_ports.h"

namespace wexal::radio::testing {

// A switch table from tokens as they would stand on the command line.
inline run::SwitchTable Switches(std::vector<std::wstring> tokens) {
    run::SwitchTable table;
    table.ParseSwitchTokens(tokens);
    return table;
}

struct RadioTestBench {
    ::testing::StrictMock<fakes::MockModem> modem;
    fakes::FakeConsole console;
    fakes::FakeClock clock;
    run::ReportSink sink{console};
    RadioPorts ports{modem, console, clock};
};

}  // namespace wexal::radio::testing
