// The control service: versions, client IDs and sync.
#include "answer.h"
#include "number_list.h"
#include "qmi_ids.h"
#include "tlv_values.h"

namespace wexal::qmiemu {
namespace {

constexpr uint8_t kFirstClientId = 1;
constexpr uint8_t kLastClientId = 254;

struct ServiceVersion {
    uint8_t service;
    uint16_t major;
    uint16_t minor;
};
// Versions a current module firmware gives for the services it serves.
constexpr ServiceVersion kVersions[] = {
    {service::kCtl, 1, 5}, {service::kDms, 1, 14}, {service::kNas, 1, 25}, {service::kUim, 1, 46}};

bool ReadServiceTlv(const QmiFrame& request, uint8_t& serviceId, uint8_t* clientId) {
    const Tlv* tlv = request.Find(0x01);
    if (!tlv) return false;
    TlvReader reader(tlv->value);
    return reader.U8(serviceId) && (!clientId || reader.U8(*clientId));
}

ServiceVersion VersionOf(uint8_t serviceId) {
    for (const ServiceVersion& version : kVersions) {
        if (version.service == serviceId) return version;
    }
    return {serviceId, 1, 0};
}

// The scenario may list other services (a modem with LOC, say); a listed
// service the emulator does not serve still gets no client. `keep` leaves
// the list out, as some firmware does.
void AnswerGetVersionInfo(Answer& answer) {
    if (answer.IsSet("services") && !answer.ScenarioText("services")) return;
    std::vector<uint8_t> served;
    for (const ServiceVersion& version : kVersions) served.push_back(version.service);
    const std::vector<uint8_t> services =
        ByteListOr(answer.ScenarioText("services"), served, "CtlGetVersionInfo.services");
    TlvBuilder list;
    list.U8(static_cast<int64_t>(services.size()));
    for (uint8_t serviceId : services) {
        const ServiceVersion version = VersionOf(serviceId);
        list.U8(version.service).U16(version.major).U16(version.minor);
    }
    answer.Add(0x01, list.Take());
}

void AnswerAllocateCid(Answer& answer) {
    uint8_t serviceId = 0;
    if (!ReadServiceTlv(answer.Request(), serviceId, nullptr)) return answer.Fail(qmi_error::kMissingArgument);
    if (serviceId == service::kCtl || !IsServedService(serviceId)) return answer.Fail(qmi_error::kInvalidServiceType);
    std::set<uint8_t>& taken = answer.Modem().clients[serviceId];
    for (int id = kFirstClientId; id <= kLastClientId; ++id) {
        if (taken.insert(static_cast<uint8_t>(id)).second) {
            answer.Add(0x01, TlvBuilder().U8(serviceId).U8(id).Take());
            return;
        }
    }
    answer.Fail(qmi_error::kClientIdsExhausted);
}

void AnswerReleaseCid(Answer& answer) {
    uint8_t serviceId = 0;
    uint8_t clientId = 0;
    if (!ReadServiceTlv(answer.Request(), serviceId, &clientId)) return answer.Fail(qmi_error::kMissingArgument);
    if (answer.Modem().clients[serviceId].erase(clientId) == 0) return answer.Fail(qmi_error::kInvalidClientId);
    answer.Add(0x01, TlvBuilder().U8(serviceId).U8(clientId).Take());
}

// A sync drops every client, as a modem does when its host restarts.
void AnswerSync(Answer& answer) { answer.Modem().clients.clear(); }

void AnswerSetInstanceId(Answer& answer) {
    const Tlv* tlv = answer.Request().Find(0x01);
    if (!tlv || tlv->value.size() != 1) return answer.Fail(qmi_error::kMissingArgument);
    answer.Add(0x01, TlvBuilder().U8(tlv->value[0]).U8(0).Take());
}

void DescribeAllocate(const QmiFrame& request, std::string& out) {
    uint8_t serviceId = 0;
    if (ReadServiceTlv(request, serviceId, nullptr)) out += " service=" + std::to_string(serviceId);
    else DescribeTlvShapes(request, out);
}

void DescribeRelease(const QmiFrame& request, std::string& out) {
    uint8_t serviceId = 0;
    uint8_t clientId = 0;
    if (ReadServiceTlv(request, serviceId, &clientId)) {
        out += " service=" + std::to_string(serviceId) + " cid=" + std::to_string(clientId);
    } else {
        DescribeTlvShapes(request, out);
    }
}

std::vector<int64_t> RequestedService(const QmiFrame& request) {
    uint8_t serviceId = 0;
    ReadServiceTlv(request, serviceId, nullptr);
    return {serviceId};
}

constexpr FieldEntry kVersionFields[] = {{"services", sim::FieldKind::kText}};

const MessageEntry kMessages[] = {
    {"CtlSetInstanceId", service::kCtl, ctl::kSetInstanceId, {}, AnswerSetInstanceId},
    {"CtlGetVersionInfo", service::kCtl, ctl::kGetVersionInfo, kVersionFields, AnswerGetVersionInfo},
    {"CtlAllocateCid", service::kCtl, ctl::kAllocateCid, {}, AnswerAllocateCid, DescribeAllocate, RequestedService, 1},
    {"CtlReleaseCid", service::kCtl, ctl::kReleaseCid, {}, AnswerReleaseCid, DescribeRelease},
    {"CtlSync", service::kCtl, ctl::kSync, {}, AnswerSync},
};

}  // namespace

std::span<const MessageEntry> CtlMessages() { return kMessages; }

}  // namespace wexal::qmiemu
