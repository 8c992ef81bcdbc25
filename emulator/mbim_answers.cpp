// The MBIM commands the emulated modem answers: the basic-connect queries a
// host reads the device, the SIM and the radio with, the PIN change, the
// device-services list and the extended signal state. QMI messages carried
// over MBIM are answered by the dispatcher (mbim_dispatcher.cpp).
#include <cstdio>

#include "mbim_answer.h"
#include "mbim_catalog.h"
#include "mbim_values.h"
#include "qmi_ids.h"

namespace wexal::qmiemu {
namespace {

using sim::FieldKind;
constexpr FieldKind N8 = FieldKind::kNumber8;
constexpr FieldKind N32 = FieldKind::kNumber32;
constexpr FieldKind Text = FieldKind::kText;

// Bit 5, value 32. The default dataClass 0x3F in AnswerDeviceCaps sets bits 0 to 5 and so includes
// it.
constexpr uint32_t kDataClassLte = 1u << 5;
constexpr uint32_t kPinTypePin1 = 2;
constexpr uint32_t kPinTypePuk1 = 11;
constexpr uint32_t kPinUnlocked = 0;
constexpr uint32_t kPinLocked = 1;
constexpr uint32_t kPinChange = 3;
constexpr uint32_t kRadioOff = 0;
constexpr uint32_t kRadioOn = 1;
// ModemState::operatingMode runs the other way round from the MBIM radio values: online is 0 here
// while radio on is 1, so the two must be translated, not copied.
constexpr uint8_t kModeOnline = 0;
constexpr uint8_t kModeLowPower = 1;

// Keeps the low 32 bits of the scenario's number, so -1 would go out as 4294967295 and 4294967296
// as 0. Wider values, such as the speeds in AnswerPacketService, have to be read without it.
uint32_t Field(const MbimAnswer& a, std::string_view field, int64_t fallback) {
    return static_cast<uint32_t>(a.Values().Number(field, fallback).value_or(fallback));
}

// A field without a value becomes an empty string here. AnswerSubscriberReadyStatus calls Text
// itself for the telephone number, where that difference matters.
std::string FieldText(const MbimAnswer& a, std::string_view field, std::string_view fallback) {
    return a.Values().Text(field, fallback).value_or("");
}

// Any command type other than 0 counts as a set, since DecodeMbim passes the value on unchecked: 1
// and 7 are treated alike.
bool IsQuery(const MbimAnswer& a) { return a.Request().commandType == kMbimQuery; }

// The order of the builder calls is the layout of the buffer: eight 32-bit values, then four
// strings. Reordering or dropping a call shifts what comes after it; the other answers built this
// way follow the same rule.
void AnswerDeviceCaps(MbimAnswer& a) {
    if (!IsQuery(a)) return a.Fail(mbim_status::kNoDeviceSupport);
    MbimBuilder b;
    b.U32(Field(a, "deviceType", 1)).U32(Field(a, "cellularClass", 1)).U32(Field(a, "voiceClass", 1));
    b.U32(Field(a, "simClass", 2)).U32(Field(a, "dataClass", 0x3F)).U32(Field(a, "smsCaps", 3));
    b.U32(Field(a, "controlCaps", 1)).U32(Field(a, "maxSessions", 8));
    b.String(FieldText(a, "customDataClass", ""));
    b.String(FieldText(a, "deviceId", "359072061234567"));
    b.String(FieldText(a, "firmwareInfo", "EMUF50_01.07.02.00"));
    b.String(FieldText(a, "hardwareInfo", "1.0"));
    a.Reply(b.Take());
}

void AnswerSubscriberReadyStatus(MbimAnswer& a) {
    if (!IsQuery(a)) return a.Fail(mbim_status::kNoDeviceSupport);
    MbimBuilder b;
    b.U32(Field(a, "readyState", 1));
    b.String(FieldText(a, "subscriberId", "001010123456789"));
    b.String(FieldText(a, "iccid", a.Modem().sim.iccid));
    b.U32(Field(a, "readyInfo", 0));
    // The count goes out before the number: 1 and the string when there is a value, otherwise 0
    // and nothing more.
    const std::optional<std::string> number = a.Values().Text("telephoneNumber", "+15555550123");
    b.U32(number ? 1 : 0);
    if (number) b.String(*number);
    a.Reply(b.Take());
}

// A set changes the modem first and then falls through to the query's answer, so the host reads
// the state after its change. Setting 0 stores low-power mode and answers swRadioState 0 unless
// the scenario overrides that field.
void AnswerRadioState(MbimAnswer& a) {
    ModemState& modem = a.Modem();
    if (!IsQuery(a)) {
        MbimReader reader(a.Request().information);
        uint32_t wanted = 0;
        // Checked before operatingMode is touched, so a buffer too short for the value, or a value
        // above 1, leaves the modem as it was.
        if (!reader.U32(wanted) || wanted > kRadioOn) return a.Fail(mbim_status::kInvalidParameters);
        modem.operatingMode = wanted == kRadioOn ? kModeOnline : kModeLowPower;
    }
    const uint32_t software = modem.operatingMode == kModeOnline ? kRadioOn : kRadioOff;
    a.Reply(MbimBuilder().U32(Field(a, "hwRadioState", kRadioOn)).U32(Field(a, "swRadioState", software)).Take());
}

struct PinSet {
    uint32_t type = 0;
    uint32_t operation = 0;
    std::string pin;
    std::string newPin;
};
// Reads the fields in wire order and stops at the first that fails. On false, the set may be
// partly filled and must not be used.
bool ReadPinSet(const MbimMessage& request, PinSet& set) {
    MbimReader reader(request.information);
    return reader.U32(set.type) && reader.U32(set.operation) && reader.String(set.pin) && reader.String(set.newPin);
}

// The PIN information every PIN answer carries, a failed change's too: a
// blocked PIN1 asks for the PUK.
std::vector<uint8_t> PinInfo(const SimCard& sim) {
    // The third value is the attempts left for the PIN named by the first. With verifyLeft 0 and
    // unblockLeft 10 the buffer holds 11, 1, 10; with verifyLeft 3 it holds 2, 0, 3.
    if (sim.verifyLeft == 0) return MbimBuilder().U32(kPinTypePuk1).U32(kPinLocked).U32(sim.unblockLeft).Take();
    return MbimBuilder().U32(kPinTypePin1).U32(kPinUnlocked).U32(sim.verifyLeft).Take();
}

void AnswerPin(MbimAnswer& a) {
    SimCard& sim = a.Modem().sim;
    if (IsQuery(a)) return a.Reply(PinInfo(sim));
    PinSet set;
    if (!ReadPinSet(a.Request(), set)) return a.Fail(mbim_status::kInvalidParameters);
    // The operation is checked before the type, so a PUK1 set gets status 9 for an operation other
    // than 3, and status 21 for operation 3.
    if (set.operation != kPinChange) return a.Fail(mbim_status::kNoDeviceSupport);
    if (set.type != kPinTypePin1) return a.Fail(mbim_status::kInvalidParameters);
    const uint16_t outcome = ChangeSimPin(sim, set.pin, set.newPin);
    // An invalid argument is answered by status alone. Other failures go on to Reply, which leaves
    // the status set by Fail in place, so the host also sees the attempts left after the failed
    // change.
    if (outcome == qmi_error::kInvalidArgument) return a.Fail(mbim_status::kInvalidParameters);
    if (outcome != qmi_error::kNone) a.Fail(mbim_status::kFailure);
    a.Reply(PinInfo(sim));
}

// Runs before the dispatcher checks that the function is open and before AnswerPin validates the
// buffer, so it decodes the request itself. A buffer that can't be decoded is journaled by length
// alone, which keeps raw PIN bytes out.
void DescribePin(const MbimMessage& request, std::string& out) {
    if (request.commandType == kMbimQuery) return;
    PinSet set;
    if (!ReadPinSet(request, set)) {
        out += " length=" + std::to_string(request.information.size());
        return;
    }
    out += " type=" + std::to_string(set.type) + " operation=" + std::to_string(set.operation) +
           " pin=" + MaskedSecret(set.pin) + " new=" + MaskedSecret(set.newPin);
}

// These values come from the scenario or the defaults here, not from ModemState, so a radio set
// does not change the registration reported.
void AnswerRegisterState(MbimAnswer& a) {
    if (!IsQuery(a)) return a.Fail(mbim_status::kNoDeviceSupport);
    MbimBuilder b;
    b.U32(Field(a, "nwError", 0)).U32(Field(a, "registerState", 3)).U32(Field(a, "registerMode", 1));
    b.U32(Field(a, "availableDataClasses", kDataClassLte)).U32(Field(a, "currentCellularClass", 1));
    b.String(FieldText(a, "providerId", "00101"));
    b.String(FieldText(a, "providerName", "Emulated Network"));
    b.String(FieldText(a, "roamingText", ""));
    b.U32(Field(a, "registrationFlag", 2));
    a.Reply(b.Take());
}

void AnswerPacketService(MbimAnswer& a) {
    if (!IsQuery(a)) return a.Fail(mbim_status::kNoDeviceSupport);
    MbimBuilder b;
    b.U32(Field(a, "nwError", 0)).U32(Field(a, "packetServiceState", 2));
    b.U32(Field(a, "highestAvailableDataClass", kDataClassLte));
    b.U64(static_cast<uint64_t>(a.Values().Number("uplinkSpeed", 50000000).value_or(0)));
    b.U64(static_cast<uint64_t>(a.Values().Number("downlinkSpeed", 150000000).value_or(0)));
    a.Reply(b.Take());
}

void AnswerSignalState(MbimAnswer& a) {
    if (!IsQuery(a)) return a.Fail(mbim_status::kNoDeviceSupport);
    MbimBuilder b;
    b.U32(Field(a, "rssi", 25)).U32(Field(a, "errorRate", 99)).U32(Field(a, "signalStrengthInterval", 5));
    b.U32(Field(a, "rssiThreshold", 0)).U32(Field(a, "errorRateThreshold", 0));
    a.Reply(b.Take());
}

void AnswerAtdsSignal(MbimAnswer& a) {
    if (!IsQuery(a)) return a.Fail(mbim_status::kNoDeviceSupport);
    MbimBuilder b;
    b.U32(Field(a, "rssi", 25)).U32(Field(a, "errorRate", 99)).U32(Field(a, "rscp", 255)).U32(Field(a, "ecno", 255));
    b.U32(Field(a, "rsrq", 21)).U32(Field(a, "rsrp", 47)).U32(Field(a, "rssnr", 17));
    a.Reply(b.Take());
}

// Builds one list element: the UUID, two zero values, the CID count and the CIDs. One CID gives 16
// + 12 + 4 = 32 bytes.
std::vector<uint8_t> ServiceElement(const MbimUuid& service, std::initializer_list<uint32_t> cids) {
    MbimBuilder element;
    element.Bytes(service).U32(0).U32(0).U32(cids.size());
    for (uint32_t cid : cids) element.U32(cid);
    return element.Take();
}

// Reads the values of call 1 and leaves the modem's call counters alone, so the result does not
// depend on how often the host has asked for the device services.
bool Listed(const sim::Scenario& scenario, std::string_view field, int64_t fallback) {
    return ScenarioCall(scenario, "MbimDeviceServices", 1).Number(field, fallback).value_or(0) != 0;
}

void AnswerDeviceServices(MbimAnswer& a) {
    if (!IsQuery(a)) return a.Fail(mbim_status::kNoDeviceSupport);
    std::vector<std::vector<uint8_t>> elements;
    // This list is kept by hand, apart from kCommands, so a row added there does not appear here
    // by itself.
    elements.push_back(ServiceElement(mbim_service::kBasicConnect,
                                      {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 19, 20}));
    if (a.Values().Number("atds", 1).value_or(0) != 0) {
        elements.push_back(ServiceElement(mbim_service::kAtds, {mbim_cid::kAtdsSignal}));
    }
    // The fallback 0 must match the one in ListsQmiService, or the list and the dispatcher would
    // disagree for a scenario that says nothing about qmi.
    if (a.Values().Number("qmi", 0).value_or(0) != 0) {
        elements.push_back(ServiceElement(mbim_service::kQmi, {mbim_cid::kQmiMessage}));
    }
    MbimBuilder b;
    b.U32(elements.size()).U32(Field(a, "maxDssSessions", 0));
    for (std::vector<uint8_t>& element : elements) b.Blob(std::move(element));
    a.Reply(b.Take());
}

// A host subscribes to notifications; the modem sends none, so it only
// confirms the list it was given.
void AnswerSubscribeList(MbimAnswer& a) {
    if (IsQuery(a)) return a.Fail(mbim_status::kNoDeviceSupport);
    a.Reply(a.Request().information);
}

// The names in these field tables must match the strings the answer functions look up; the default
// values live in those functions.
constexpr FieldEntry kCapsFields[] = {
    {"deviceType", N32},  {"cellularClass", N32}, {"voiceClass", N32},      {"simClass", N32},
    {"dataClass", N32},   {"smsCaps", N32},       {"controlCaps", N32},     {"maxSessions", N32},
    {"customDataClass", Text}, {"deviceId", Text}, {"firmwareInfo", Text}, {"hardwareInfo", Text}};
constexpr FieldEntry kReadyFields[] = {
    {"readyState", N32}, {"subscriberId", Text}, {"iccid", Text}, {"readyInfo", N32}, {"telephoneNumber", Text}};
constexpr FieldEntry kRadioFields[] = {{"hwRadioState", N32}, {"swRadioState", N32}};
constexpr FieldEntry kRegisterFields[] = {
    {"nwError", N32},      {"registerState", N32}, {"registerMode", N32}, {"availableDataClasses", N32},
    {"currentCellularClass", N32}, {"providerId", Text}, {"providerName", Text}, {"roamingText", Text},
    {"registrationFlag", N32}};
constexpr FieldEntry kPacketFields[] = {{"nwError", N32},
                                        {"packetServiceState", N32},
                                        {"highestAvailableDataClass", N32},
                                        {"uplinkSpeed", N32},
                                        {"downlinkSpeed", N32}};
constexpr FieldEntry kSignalFields[] = {{"rssi", N32},
                                        {"errorRate", N32},
                                        {"signalStrengthInterval", N32},
                                        {"rssiThreshold", N32},
                                        {"errorRateThreshold", N32}};
constexpr FieldEntry kAtdsFields[] = {{"rssi", N32}, {"errorRate", N32}, {"rscp", N32}, {"ecno", N32},
                                      {"rsrq", N32}, {"rsrp", N32},      {"rssnr", N32}};
constexpr FieldEntry kServicesFields[] = {{"qmi", N8}, {"atds", N8}, {"maxDssSessions", N32}};

// The QMI carrier's answer comes from the QMI dispatcher; this entry holds
// its scenario name and its MBIM-level fields.
void AnswerNothing(MbimAnswer&) {}

// The dispatcher calls answer without a null check, so each row needs a function, even the QMI
// carrier's; describe may be left out.
const MbimEntry kCommands[] = {
    {"MbimDeviceCaps", &mbim_service::kBasicConnect, mbim_cid::kDeviceCaps, kCapsFields, AnswerDeviceCaps},
    {"MbimSubscriberReadyStatus", &mbim_service::kBasicConnect, mbim_cid::kSubscriberReadyStatus, kReadyFields,
     AnswerSubscriberReadyStatus},
    {"MbimRadioState", &mbim_service::kBasicConnect, mbim_cid::kRadioState, kRadioFields, AnswerRadioState},
    {"MbimPin", &mbim_service::kBasicConnect, mbim_cid::kPin, {}, AnswerPin, DescribePin},
    {"MbimRegisterState", &mbim_service::kBasicConnect, mbim_cid::kRegisterState, kRegisterFields,
     AnswerRegisterState},
    {"MbimPacketService", &mbim_service::kBasicConnect, mbim_cid::kPacketService, kPacketFields,
     AnswerPacketService},
    {"MbimSignalState", &mbim_service::kBasicConnect, mbim_cid::kSignalState, kSignalFields, AnswerSignalState},
    {"MbimDeviceServices", &mbim_service::kBasicConnect, mbim_cid::kDeviceServices, kServicesFields,
     AnswerDeviceServices},
    {"MbimSubscribeList", &mbim_service::kBasicConnect, mbim_cid::kSubscribeList, {}, AnswerSubscribeList},
    {"MbimAtdsSignal", &mbim_service::kAtds, mbim_cid::kAtdsSignal, kAtdsFields, AnswerAtdsSignal},
    {"MbimQmi", &mbim_service::kQmi, mbim_cid::kQmiMessage, {}, AnswerNothing},
};

}  // namespace

std::span<const MbimEntry> MbimCommands() { return kCommands; }

const MbimEntry* FindMbimCommand(const MbimUuid& service, uint32_t cid) {
    for (const MbimEntry& entry : kCommands) {
        // The CID alone is not enough: device caps, the ATDS signal and the QMI carrier all use 1.
        // UUIDs are compared by value, because each source file has its own copy of the constants
        // and their addresses differ.
        if (*entry.service == service && entry.cid == cid) return &entry;
    }
    return nullptr;
}

bool ListsQmiService(const sim::Scenario& scenario) { return Listed(scenario, "qmi", 0); }

std::string UuidText(const MbimUuid& uuid) {
    std::string text;
    char digits[3];
    for (size_t i = 0; i < uuid.size(); ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give the usual 8-4-4-4-12 grouping.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        std::snprintf(digits, sizeof digits, "%02x", uuid[i]);
        text += digits;
    }
    return text;
}

}  // namespace wexal::qmiemu
