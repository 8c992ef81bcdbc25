#include "dispatcher.h"

#include <cstdio>

#include "answer.h"
#include "message_catalog.h"
#include "qmi_ids.h"
#include "tlv_values.h"

namespace wexal::qmiemu {
namespace {

// Any message the modem does not know, under the scenario name "Unknown".
void AnswerUnknown(Answer& answer) { answer.Fail(qmi_error::kInvalidQmiCommand); }
const MessageEntry kUnknown{"Unknown", 0, 0, {}, AnswerUnknown};

std::string RequestHead(const QmiFrame& request, const MessageEntry& entry) {
    std::string head(entry.name);
    if (&entry == &kUnknown) {
        char ids[48];
        std::snprintf(ids, sizeof ids, " service=%u message=0x%04x", request.service, request.messageId);
        head += ids;
    }
    head += " client=" + std::to_string(request.client) + " tx=" + std::to_string(request.transaction);
    if (entry.describe) entry.describe(request, head);
    else DescribeTlvShapes(request, head);
    return head;
}

bool HasClient(const QmiFrame& request, const ModemState& modem) {
    if (request.IsControl()) return true;
    auto service = modem.clients.find(request.service);
    return service != modem.clients.end() && service->second.count(request.client) != 0;
}

std::vector<uint8_t> ResponseFrame(const QmiFrame& request, Answer& answer) {
    QmiFrame response;
    response.qmuxFlags = kQmuxFlagsFromModem;
    response.service = request.service;
    response.client = request.client;
    response.messageFlags = request.IsControl() ? message_flags::kCtlResponse : message_flags::kServiceResponse;
    response.transaction = request.transaction;
    response.messageId = request.messageId;
    const uint16_t error = answer.Error();
    response.tlvs.push_back({kResultTlv, TlvBuilder().U16(error == 0 ? 0 : 1).U16(error).Take()});
    for (Tlv& tlv : answer.Tlvs()) response.tlvs.push_back(std::move(tlv));
    return EncodeFrame(response);
}

}  // namespace

bool PastSilence(const sim::Scenario& scenario, const ModemState& modem) {
    const sim::Value* limit = scenario.Find("Port", "silentAfter", 1);
    return limit && limit->kind == sim::Value::Kind::kNumber && limit->number > 0 &&
           modem.requests > static_cast<uint64_t>(limit->number);
}

Reply Dispatch(const QmiFrame& request, const sim::Scenario& scenario, ModemState& modem) {
    const MessageEntry* found = FindMessage(request.service, request.messageId);
    const MessageEntry& entry = found ? *found : kUnknown;
    const uint64_t call = ++modem.calls[std::string(entry.name)];
    ++modem.requests;
    Answer answer(entry, request, scenario, call, modem);

    Reply reply;
    reply.journal = RequestHead(request, entry);
    reply.delayMs = static_cast<uint32_t>(answer.Number("delay", 0).value_or(0));
    reply.garbage = answer.Text("garbage", "").value_or("");
    if (answer.Number("silent", 0).value_or(0) != 0 || PastSilence(scenario, modem)) {
        reply.journal += " -> silent";
        return reply;
    }

    const std::vector<int64_t> key = entry.resultKey ? entry.resultKey(request) : std::vector<int64_t>{};
    const int64_t scripted = answer.Number("result", 0, key).value_or(0);
    if (!HasClient(request, modem)) answer.Fail(qmi_error::kInvalidClientId);
    else if (scripted != 0) answer.Fail(static_cast<uint16_t>(scripted));
    else entry.answer(answer);

    reply.journal += " -> " + std::to_string(answer.Error());
    reply.frame = ResponseFrame(request, answer);
    return reply;
}

}  // namespace wexal::qmiemu
