/*
 * Runs one loop around the port's master end. Bytes read there go to the protocol, which cuts them
 * into events; each request's reply is queued in `scheduled_` under its due time, moved to
 * `writing_` once due, and written as fast as the host takes it. Each round writes before it
 * waits, so the next due answer can bound the wait. The request numbered `closeAfter_` carries the
 * hang-up, which ends the loop.
 */
#include "responder.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace wexal::qmiemu {
namespace {

// How long a hang-up waits for the host to read the last answer.
constexpr auto kDrainLimit = std::chrono::seconds(1);
constexpr auto kDeliveryTime = std::chrono::milliseconds(50);
constexpr size_t kReadChunk = 4096;

// An unset or non-number value gives 0, which turns the scripted hang-up off.
uint64_t CloseAfterSetting(const sim::Scenario& scenario) {
    const sim::Value* value = scenario.Find("Port", "closeAfter", 1);
    return value && value->kind == sim::Value::Kind::kNumber ? static_cast<uint64_t>(value->number) : 0;
}

}  // namespace

Responder::Responder(PtyPort& port, const sim::Scenario& scenario, RequestJournal& journal,
                     std::unique_ptr<PortProtocol> protocol)
    : port_(port),
      scenario_(scenario),
      journal_(journal),
      modem_(InitialModemState(scenario)),
      protocol_(std::move(protocol)),
      closeAfter_(CloseAfterSetting(scenario)) {}

void Responder::Run(const volatile sig_atomic_t& stop, const sigset_t& waitMask) {
    while (!stop && !closed_) {
        const Clock::time_point now = Clock::now();
        MoveDueOutput(now);
        if (!WritePending()) break;
        if (closed_) break;
        // POLLOUT is asked for only while bytes are left over; otherwise an idle writable port
        // would wake the loop over and over.
        pollfd watch{port_.MasterFd(), static_cast<short>(POLLIN | (writing_.empty() ? 0 : POLLOUT)), 0};
        const int waitMs = WaitMilliseconds(now);
        timespec timeout{waitMs / 1000, (waitMs % 1000) * 1000000L};
        const int ready = ppoll(&watch, 1, waitMs < 0 ? nullptr : &timeout, &waitMask);
        if (ready < 0 && errno != EINTR) break;
        if (ready > 0 && (watch.revents & POLLIN) && !ReadPort()) break;
    }
}

bool Responder::ReadPort() {
    uint8_t buffer[kReadChunk];
    const ssize_t count = read(port_.MasterFd(), buffer, sizeof buffer);
    if (count < 0) return errno == EAGAIN || errno == EINTR || errno == EIO;  // EIO: no host has the port open
    protocol_->Append(std::span<const uint8_t>(buffer, static_cast<size_t>(count)));
    HandleChunks();
    return true;
}

void Responder::HandleChunks() {
    while (std::optional<PortEvent> event = protocol_->Next(scenario_, modem_)) {
        if (!event->request) {
            journal_.Write(event->reply.journal);
            continue;
        }
        HandleRequest(std::move(event->reply));
        if (hangUpWhenWritten_ || (closeAfter_ && requests_ >= closeAfter_)) return;  // later bytes go unanswered
    }
}

void Responder::HandleRequest(Reply reply) {
    journal_.Write(reply.journal);
    ++requests_;
    // Garbage and frame share one entry, so no other answer can slip between them. A reply without
    // bytes gets an entry too, since it may carry the hang-up.
    Outgoing outgoing{Clock::now() + std::chrono::milliseconds(reply.delayMs),
                      std::vector<uint8_t>(reply.garbage.begin(), reply.garbage.end())};
    outgoing.bytes.insert(outgoing.bytes.end(), reply.frame.begin(), reply.frame.end());
    outgoing.hangUp = closeAfter_ != 0 && requests_ == closeAfter_;
    Schedule(std::move(outgoing));
}

void Responder::Schedule(Outgoing outgoing) {
    // Equal due times keep arrival order: 300 joining 100, 300, 500 goes third.
    auto later = std::upper_bound(scheduled_.begin(), scheduled_.end(), outgoing.due,
                                  [](Clock::time_point due, const Outgoing& queued) { return due < queued.due; });
    scheduled_.insert(later, std::move(outgoing));
}

// Stops behind an entry that hangs up, so answers due after it are never sent.
void Responder::MoveDueOutput(Clock::time_point now) {
    while (!scheduled_.empty() && scheduled_.front().due <= now && !hangUpWhenWritten_) {
        Outgoing& next = scheduled_.front();
        writing_.insert(writing_.end(), next.bytes.begin(), next.bytes.end());
        hangUpWhenWritten_ = next.hangUp;
        scheduled_.pop_front();
    }
}

// Also true when the port is full: the rest stays in `writing_` for the next round. False ends
// Run.
bool Responder::WritePending() {
    while (!writing_.empty()) {
        const ssize_t count = write(port_.MasterFd(), writing_.data(), writing_.size());
        if (count < 0) {
            if (errno == EAGAIN || errno == EINTR) return true;  // the host reads slowly: wait for room
            return false;
        }
        writing_.erase(writing_.begin(), writing_.begin() + count);
    }
    if (hangUpWhenWritten_) HangUp();
    return true;
}

void Responder::HangUp() {
    // Give the host the chance to read the last answer before the line drops:
    // the bytes reach the host's side of the line asynchronously, so first let
    // them arrive, then wait until the host has read them.
    std::this_thread::sleep_for(kDeliveryTime);
    const Clock::time_point limit = Clock::now() + kDrainLimit;
    int unread = 0;
    // A failed ioctl or the limit ends the wait, so a host that never reads delays the close by
    // about a second.
    while (ioctl(port_.SlaveFd(), FIONREAD, &unread) == 0 && unread > 0 && Clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    port_.Close();
    journal_.Write("port closed");
    closed_ = true;
}

// An empty queue gives -1, a wait without timeout. The cast drops fractions, hence the added 1:
// 2.7 ms left gives 3, not an early wake-up. 5 ms overdue is clamped from -4 to 0; 90 s becomes
// 60000, and Run then computes the rest anew.
int Responder::WaitMilliseconds(Clock::time_point now) const {
    if (scheduled_.empty()) return -1;
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(scheduled_.front().due - now).count();
    return static_cast<int>(std::clamp<int64_t>(wait + 1, 0, 60000));
}

}  // namespace wexal::qmiemu
