// The user identity module service: transparent file reads (EF ICCID), the
// PIN change and the card status, all answered from the emulated SIM.
#include "answer.h"
#include "iccid_file.h"
#include "pin_change_request.h"
#include "qmi_ids.h"
#include "tlv_values.h"

#include <algorithm>
#include <array>

namespace wexal::qmiemu {
namespace {

using sim::FieldKind;
constexpr FieldKind N8 = FieldKind::kNumber8;
constexpr FieldKind Text = FieldKind::kText;

constexpr uint8_t kMasterFilePath[] = {0x00, 0x3F};  // 3F00, low byte first
// The application ID of a USIM (RID A000000087, application 1002).
constexpr uint8_t kUsimAid[] = {0xA0, 0x00, 0x00, 0x00, 0x87, 0x10, 0x02, 0xFF, 0x49, 0xFF, 0x05, 0x89};

struct Session {
    uint8_t type = 0;
    std::vector<uint8_t> aid;
};
bool ReadSession(const QmiFrame& request, Session& session) {
    const Tlv* tlv = request.Find(0x01);
    if (!tlv) return false;
    TlvReader reader(tlv->value);
    uint8_t aidLength = 0;
    return reader.U8(session.type) && reader.U8(aidLength) && reader.Bytes(aidLength, session.aid) && reader.AtEnd();
}

struct FileRead {
    uint16_t fileId = 0;
    std::vector<uint8_t> path;
    uint16_t offset = 0;
    uint16_t length = 0;  // 0: to the end of the file
};
bool ReadFileRead(const QmiFrame& request, FileRead& read) {
    const Tlv* file = request.Find(0x02);
    const Tlv* info = request.Find(0x03);
    if (!file || !info) return false;
    TlvReader fileReader(file->value);
    uint8_t pathLength = 0;
    TlvReader infoReader(info->value);
    return fileReader.U16(read.fileId) && fileReader.U8(pathLength) && fileReader.Bytes(pathLength, read.path) &&
           fileReader.AtEnd() && infoReader.U16(read.offset) && infoReader.U16(read.length) && infoReader.AtEnd();
}

std::string Hex(std::span<const uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (uint8_t byte : bytes) out.append({kDigits[byte >> 4], kDigits[byte & 0x0F]});
    return out;
}

// The path as the card writes it: 16-bit file IDs, each sent low byte first.
std::string PathText(std::span<const uint8_t> path) {
    std::string out;
    for (size_t i = 0; i + 1 < path.size(); i += 2) out += Hex(std::array<uint8_t, 2>{path[i + 1], path[i]});
    if (path.size() % 2) out += Hex(path.subspan(path.size() - 1));
    return out;
}

void AnswerReadTransparent(Answer& a) {
    Session session;
    FileRead read;
    if (!ReadSession(a.Request(), session) || !ReadFileRead(a.Request(), read)) {
        return a.Fail(qmi_error::kMissingArgument);
    }
    const bool isIccid = read.fileId == kEfIccid && std::equal(read.path.begin(), read.path.end(),
                                                                std::begin(kMasterFilePath), std::end(kMasterFilePath));
    if (!isIccid) return a.Fail(qmi_error::kSimFileNotFound);
    const auto iccid = a.Text("iccid", a.Modem().sim.iccid);
    std::vector<uint8_t> content = EncodeIccidFile(iccid.value_or(""));
    if (read.offset > content.size()) return a.Fail(qmi_error::kInvalidArgument);
    content.erase(content.begin(), content.begin() + read.offset);
    if (read.length != 0) {
        if (read.length > content.size()) return a.Fail(qmi_error::kInvalidArgument);
        content.resize(read.length);
    }
    a.Add(0x10, TlvBuilder().U8(0x90).U8(0x00).Take());  // card result: SW1 SW2 "normal ending"
    a.Add(0x11, TlvBuilder().U16(static_cast<int64_t>(content.size())).Bytes(content).Take());
}

void DescribeReadTransparent(const QmiFrame& request, std::string& out) {
    Session session;
    FileRead read;
    if (!ReadSession(request, session) || !ReadFileRead(request, read)) return DescribeTlvShapes(request, out);
    out += " session=" + std::to_string(session.type) + " file=0x" + Hex(std::array<uint8_t, 2>{
        static_cast<uint8_t>(read.fileId >> 8), static_cast<uint8_t>(read.fileId)}) +
           " path=" + PathText(read.path) + " offset=" + std::to_string(read.offset) +
           " length=" + std::to_string(read.length);
}

bool ReadUimPinChange(const QmiFrame& request, PinChangeRequest& change) {
    const Tlv* tlv = request.Find(0x02);
    return tlv && ReadPinChange(tlv->value, change);
}

void AnswerChangePin(Answer& a) {
    Session session;
    PinChangeRequest change;
    if (!ReadSession(a.Request(), session) || !ReadUimPinChange(a.Request(), change)) {
        return a.Fail(qmi_error::kMissingArgument);
    }
    AnswerPinChange(a, change);
}

void DescribeChangePin(const QmiFrame& request, std::string& out) {
    Session session;
    PinChangeRequest change;
    if (!ReadSession(request, session) || !ReadUimPinChange(request, change)) return DescribeTlvShapes(request, out);
    out += " session=" + std::to_string(session.type) + DescribePinChange(change);
}

// PIN states of the card status (public QMI values).
constexpr uint8_t kPinEnabledVerified = 2;
constexpr uint8_t kPinDisabled = 3;
constexpr uint8_t kPinBlocked = 4;

void AnswerCardStatus(Answer& a) {
    const SimCard& sim = a.Modem().sim;
    const bool present = a.Number("present", 1).value_or(1) != 0;
    const uint8_t pin1State = sim.verifyLeft == 0 ? kPinBlocked : kPinEnabledVerified;
    TlvBuilder status;
    status.U16(present ? 0x0000 : 0xFFFF).U16(0xFFFF).U16(0xFFFF).U16(0xFFFF);  // primary GW app: card 0, app 0
    status.U8(1);                                                               // one slot
    status.U8(present ? 1 : 0).U8(kPinDisabled).U8(0).U8(0).U8(present ? 0 : 3);  // state, UPIN, error
    if (present) {
        status.U8(1);                                             // one application
        status.U8(2).U8(7).U8(2).U8(0).U8(0).U8(0);                // USIM, ready, personalization ready
        status.U8(std::size(kUsimAid)).Bytes(kUsimAid).U8(0);      // AID, UPIN does not replace PIN1
        status.U8(pin1State).U8(sim.verifyLeft).U8(sim.unblockLeft);
        status.U8(kPinEnabledVerified).U8(3).U8(10);              // PIN2
    } else {
        status.U8(0);
    }
    a.Add(0x10, status.Take());
}

constexpr FieldEntry kReadFields[] = {{"iccid", Text}};
constexpr FieldEntry kCardFields[] = {{"present", N8}};

const MessageEntry kMessages[] = {
    {"UimReadTransparent", service::kUim, uim::kReadTransparent, kReadFields, AnswerReadTransparent,
     DescribeReadTransparent},
    {"UimChangePin", service::kUim, uim::kChangePin, {}, AnswerChangePin, DescribeChangePin},
    {"UimGetCardStatus", service::kUim, uim::kGetCardStatus, kCardFields, AnswerCardStatus},
};

}  // namespace

std::span<const MessageEntry> UimMessages() { return kMessages; }

}  // namespace wexal::qmiemu
