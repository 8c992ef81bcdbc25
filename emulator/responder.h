// The emulated modem's main loop: reads requests from the port (QMUX frames
// or MBIM messages, as its protocol cuts them), answers
// each after its scenario delay (others are answered meanwhile), sends the
// scenario's noise, and hangs the port up after the scenario's last request.
#pragma once

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "dispatcher.h"
#include "modem_state.h"
#include "pty_port.h"
#include "port_protocol.h"
#include "request_journal.h"
#include "scenario.h"

namespace wexal::qmiemu {

class Responder {
public:
    Responder(PtyPort& port, const sim::Scenario& scenario, RequestJournal& journal,
              std::unique_ptr<PortProtocol> protocol = MakeQmuxProtocol());

    // Serves until a signal sets `stop` (signals are delivered only inside
    // the wait, with `waitMask`) or the scenario closes the port.
    void Run(const volatile sig_atomic_t& stop, const sigset_t& waitMask);

private:
    using Clock = std::chrono::steady_clock;
    struct Outgoing {
        Clock::time_point due;
        std::vector<uint8_t> bytes;
        bool hangUp = false;  // the port closes once these bytes are out
    };

    bool ReadPort();
    void HandleChunks();
    void HandleRequest(Reply reply);
    void Schedule(Outgoing outgoing);
    void MoveDueOutput(Clock::time_point now);
    bool WritePending();
    void HangUp();
    int WaitMilliseconds(Clock::time_point now) const;

    PtyPort& port_;
    const sim::Scenario& scenario_;
    RequestJournal& journal_;
    ModemState modem_;
    std::unique_ptr<PortProtocol> protocol_;
    std::deque<Outgoing> scheduled_;  // in due order
    std::vector<uint8_t> writing_;
    uint64_t requests_ = 0;
    uint64_t closeAfter_ = 0;  // 0: never
    bool hangUpWhenWritten_ = false;
    bool closed_ = false;
};

}  // namespace wexal::qmiemu
