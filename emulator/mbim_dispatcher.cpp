/*
 * Takes one decoded message through a fixed path: count the call, look up the scenario's values
 * for that call number, start the journal line, apply the timing, then build and encode the
 * answer. OPEN and CLOSE switch the caller's opened flag, which commands are checked against. An
 * ordinary command is filled in by its catalog function through MbimAnswer, while a QMI carrier is
 * unwrapped, handed to the QMI dispatcher and wrapped again. The counters and the SIM live in the
 * shared ModemState, so the order of messages matters.
 */
#include "mbim_dispatcher.h"

#include "mbim_answer.h"
#include "mbim_catalog.h"
#include "qmux_frame.h"

namespace wexal::qmiemu {
namespace {

std::string CommandHead(std::string_view name, const MbimMessage& request) {
    return std::string(name) + (request.commandType == kMbimQuery ? " query" : " set") +
           " tx=" + std::to_string(request.transaction);
}

// Echoes the transaction, which lets the host pair the answer with its request. Service and CID
// are copied for every type, but EncodeMbim writes them for command messages only.
MbimMessage AnswerTo(const MbimMessage& request, uint32_t type, uint32_t status) {
    MbimMessage answer;
    answer.type = type;
    answer.transaction = request.transaction;
    answer.status = status;
    answer.service = request.service;
    answer.cid = request.cid;
    return answer;
}

// The timing, noise and silence every message takes from its scenario
// name; true when the modem stays silent.
bool ApplyTiming(const ScenarioCall& values, const sim::Scenario& scenario, const ModemState& modem, Reply& reply) {
    reply.delayMs = static_cast<uint32_t>(values.Number("delay", 0).value_or(0));
    reply.garbage = values.Text("garbage", "").value_or("");
    // On silence the callers return at once and the frame stays empty.
    if (values.Number("silent", 0).value_or(0) != 0 || PastSilence(scenario, modem)) {
        reply.journal += " -> silent";
        return true;
    }
    return false;
}

// Advances the total and the count for this name, and returns the latter to pick the scenario's
// values. Calling it twice for one message would skip a scripted call.
uint64_t NextCall(ModemState& modem, std::string_view name) {
    ++modem.requests;
    return ++modem.calls[std::string(name)];
}

Reply OpenOrClose(const MbimMessage& request, const sim::Scenario& scenario, ModemState& modem, bool& opened) {
    const bool open = request.type == mbim_type::kOpen;
    const char* name = open ? kMbimOpenName : kMbimCloseName;
    const ScenarioCall values(scenario, name, NextCall(modem, name));
    Reply reply;
    reply.journal = std::string(name) + " tx=" + std::to_string(request.transaction);
    if (open) reply.journal += " maxControlTransfer=" + std::to_string(request.maxControlTransfer);
    if (ApplyTiming(values, scenario, modem, reply)) return reply;
    const uint32_t status = static_cast<uint32_t>(values.Number("result", 0).value_or(0));
    // The flag moves only on success, so a CLOSE scripted with result 2 leaves the function open.
    // A silent OPEN or CLOSE has already returned and changes nothing either.
    if (status == mbim_status::kSuccess) opened = open;
    reply.journal += " -> " + std::to_string(status);
    reply.frame = EncodeMbim(AnswerTo(request, open ? mbim_type::kOpenDone : mbim_type::kCloseDone, status));
    return reply;
}

// A QMI message over MBIM: the information buffer is one QMUX frame, and
// so is the answer's. The QMI dispatcher journals and times it.
Reply CarryQmi(const MbimMessage& request, const Reply& carrier, const sim::Scenario& scenario, ModemState& modem) {
    const DecodedFrame decoded = DecodeFrame(request.information);
    if (!decoded.frame) {
        Reply reply;
        reply.journal = "MbimQmi set tx=" + std::to_string(request.transaction) + " malformed frame (" +
                        std::string(DescribeFrameError(decoded.error)) + ") " +
                        std::to_string(request.information.size()) + " bytes -> " +
                        std::to_string(mbim_status::kFailure);
        reply.frame = EncodeMbim(AnswerTo(request, mbim_type::kCommandDone, mbim_status::kFailure));
        return reply;
    }
    --modem.requests;  // the QMI dispatcher counts this request
    Reply reply = Dispatch(*decoded.frame, scenario, modem);
    // The carrier's delay adds to the QMI message's own: 100 and 50 ms make 150. The carrier's
    // garbage goes first.
    reply.delayMs += carrier.delayMs;
    reply.garbage = carrier.garbage + reply.garbage;
    // An empty frame means there is no QMI answer to carry; wrapping it would send the host an
    // empty COMMAND_DONE.
    if (reply.frame.empty()) return reply;
    // The MBIM status covers the carriage alone. A QMI error travels inside the frame, under
    // status 0.
    MbimMessage answer = AnswerTo(request, mbim_type::kCommandDone, mbim_status::kSuccess);
    answer.information = std::move(reply.frame);
    reply.frame = EncodeMbim(answer);
    return reply;
}

}  // namespace

Reply DispatchMbim(const MbimMessage& request, const sim::Scenario& scenario, ModemState& modem, bool& opened) {
    if (request.type == mbim_type::kOpen || request.type == mbim_type::kClose) {
        return OpenOrClose(request, scenario, modem, opened);
    }
    Reply reply;
    if (request.type == mbim_type::kHostError) {
        ++modem.requests;
        reply.journal = "MbimHostError tx=" + std::to_string(request.transaction) +
                        " error=" + std::to_string(request.status);
        return reply;
    }
    const MbimEntry* entry = FindMbimCommand(request.service, request.cid);
    // A modem without the QMI service does not know its UUID.
    if (entry && *entry->service == mbim_service::kQmi && !ListsQmiService(scenario)) entry = nullptr;
    // Commands without an entry, an unlisted QMI service included, share one scenario name and so
    // one call count.
    const std::string_view name = entry ? entry->name : std::string_view(kMbimUnknownName);
    const ScenarioCall values(scenario, name, NextCall(modem, name));
    reply.journal = CommandHead(name, request);
    if (!entry) {
        reply.journal += " service=" + UuidText(request.service) + " cid=" + std::to_string(request.cid) +
                         " length=" + std::to_string(request.information.size());
    } else if (entry->describe) {
        entry->describe(request, reply.journal);
    }
    // Comes after the counting but before ApplyTiming, so an early command uses up a scripted
    // call, yet its delay and silence do not apply.
    if (!opened) {
        reply.journal += " -> not opened";
        MbimMessage error = AnswerTo(request, mbim_type::kFunctionError, mbim_protocol_error::kNotOpened);
        reply.frame = EncodeMbim(error);
        return reply;
    }
    if (ApplyTiming(values, scenario, modem, reply)) return reply;
    const uint32_t scripted =
        static_cast<uint32_t>(values.Number("result", entry ? 0 : mbim_status::kNoDeviceSupport).value_or(0));
    // A nonzero scripted result skips this and fails the carrier command without decoding the QMI
    // frame.
    if (entry && *entry->service == mbim_service::kQmi && scripted == 0) {
        return CarryQmi(request, reply, scenario, modem);
    }
    MbimAnswer answer(values, request, modem);
    if (scripted != 0) answer.Fail(scripted);
    else entry->answer(answer);
    reply.journal += " -> " + std::to_string(answer.Status());
    MbimMessage done = AnswerTo(request, mbim_type::kCommandDone, answer.Status());
    done.information = std::move(answer.Information());
    reply.frame = EncodeMbim(done);
    return reply;
}

}  // namespace wexal::qmiemu
