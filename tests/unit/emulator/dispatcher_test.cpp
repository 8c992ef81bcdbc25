// The emulated modem's answers, journal lines and state, request by request,
// without a pseudo-terminal.
#include "dispatcher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "emulator_schema.h"
#include "iccid_file.h"
#include "number_list.h"
#include "qmi_ids.h"
#include "tlv_values.h"

namespace wexal::qmiemu {
namespace {

using Bytes = std::vector<uint8_t>;

class Modem {
public:
    explicit Modem(const std::string& scenarioText = "") {
        std::vector<std::string> errors;
        scenario_ = sim::Scenario::Parse(scenarioText, sim::EmulatorSchema(), &errors);
        EXPECT_TRUE(errors.empty()) << errors.front();
        state_ = InitialModemState(scenario_);
    }

    // Sends a request on a client the modem handed out (CTL needs none).
    Reply Send(uint8_t service, uint16_t message, std::vector<Tlv> tlvs = {}) {
        QmiFrame request;
        request.service = service;
        request.client = service == service::kCtl ? 0 : ClientFor(service);
        request.transaction = ++transaction_;
        request.messageId = message;
        request.tlvs = std::move(tlvs);
        return Dispatch(request, scenario_, state_);
    }

    ModemState& State() { return state_; }

private:
    uint8_t ClientFor(uint8_t service) {
        auto& clients = state_.clients[service];
        if (clients.empty()) clients.insert(1);
        return *clients.begin();
    }

    sim::Scenario scenario_;
    ModemState state_;
    uint16_t transaction_ = 0;
};

struct Response {
    uint16_t status = 0xFFFF;
    uint16_t error = 0xFFFF;
    QmiFrame frame;
    const Bytes* Tlv(uint8_t type) const {
        const auto* tlv = frame.Find(type);
        return tlv ? &tlv->value : nullptr;
    }
    std::string Text(uint8_t type) const {
        const Bytes* value = Tlv(type);
        return value ? std::string(value->begin(), value->end()) : "<absent>";
    }
};

Response Decode(const Reply& reply) {
    Response response;
    DecodedFrame decoded = DecodeFrame(reply.frame);
    EXPECT_TRUE(decoded.frame) << "answer does not decode: " << DescribeFrameError(decoded.error);
    if (!decoded.frame) return response;
    response.frame = std::move(*decoded.frame);
    if (const Bytes* result = response.Tlv(kResultTlv); result && result->size() == 4) {
        response.status = static_cast<uint16_t>((*result)[0] | (*result)[1] << 8);
        response.error = static_cast<uint16_t>((*result)[2] | (*result)[3] << 8);
    }
    return response;
}

Tlv TextTlv(uint8_t type, std::vector<std::string> pieces, uint8_t lead) {
    TlvBuilder value;
    value.U8(lead);
    for (const std::string& piece : pieces) value.Text8(piece);
    return {type, value.Take()};
}
Tlv DmsPinChange(const std::string& oldPin, const std::string& newPin) {
    return TextTlv(0x01, {oldPin, newPin}, 1);
}
Tlv UimSession() { return {0x01, TlvBuilder().U8(0).U8(0).Take()}; }
Tlv UimPinChange(const std::string& oldPin, const std::string& newPin) {
    return TextTlv(0x02, {oldPin, newPin}, 1);
}

TEST(QmiDispatcher, AnswersWithTheRequestsAddressAndResponseFlags) {
    Modem modem;
    const Response ids = Decode(modem.Send(service::kDms, dms::kGetIds));
    EXPECT_EQ(ids.frame.qmuxFlags, kQmuxFlagsFromModem);
    EXPECT_EQ(ids.frame.service, service::kDms);
    EXPECT_EQ(ids.frame.client, 1);
    EXPECT_EQ(ids.frame.transaction, 1);
    EXPECT_EQ(ids.frame.messageId, dms::kGetIds);
    EXPECT_EQ(ids.frame.messageFlags, message_flags::kServiceResponse);
    EXPECT_EQ(ids.status, 0);
    EXPECT_EQ(ids.Text(0x11), "359072061234567");

    const Response version = Decode(modem.Send(service::kCtl, ctl::kGetVersionInfo));
    EXPECT_EQ(version.frame.messageFlags, message_flags::kCtlResponse);
    ASSERT_NE(version.Tlv(0x01), nullptr);
    EXPECT_EQ(version.Tlv(0x01)->at(0), 4) << "four services listed";
}

TEST(QmiDispatcher, ScenarioSequencesErrorsAndAbsentValues) {
    Modem modem(
        "DmsGetModel.model = \"QW7455\", \"QW9191\"\n"
        "DmsGetModel.result = 0, 0, 71\n"
        "DmsGetIds.meid = keep\n"
        "DmsGetIds.delay = 250\n"
        "DmsGetIds.garbage = \"\\x01\\xff\"\n");
    EXPECT_EQ(Decode(modem.Send(service::kDms, dms::kGetModel)).Text(0x01), "QW7455");
    EXPECT_EQ(Decode(modem.Send(service::kDms, dms::kGetModel)).Text(0x01), "QW9191");
    const Response third = Decode(modem.Send(service::kDms, dms::kGetModel));
    EXPECT_EQ(third.status, 1);
    EXPECT_EQ(third.error, qmi_error::kInvalidQmiCommand);
    EXPECT_EQ(third.Tlv(0x01), nullptr) << "an error answer carries no value";

    const Reply idsReply = modem.Send(service::kDms, dms::kGetIds);
    EXPECT_EQ(idsReply.delayMs, 250u);
    EXPECT_EQ(idsReply.garbage, "\x01\xff");
    const Response ids = Decode(idsReply);
    EXPECT_EQ(ids.Tlv(0x12), nullptr) << "keep leaves the MEID out";
    EXPECT_EQ(ids.Text(0x10), "80A1B2C3");
}

TEST(QmiDispatcher, SilenceSendsNothing) {
    Modem modem("NasGetSignalInfo.silent = 1, 0\n");
    const Reply silent = modem.Send(service::kNas, nas::kGetSignalInfo);
    EXPECT_TRUE(silent.frame.empty());
    EXPECT_NE(silent.journal.find("-> silent"), std::string::npos) << silent.journal;
    EXPECT_FALSE(modem.Send(service::kNas, nas::kGetSignalInfo).frame.empty());
}

TEST(QmiDispatcher, StoppedFirmwareAnswersNothingAfterItsLastRequest) {
    Modem modem("Port.silentAfter = 2\n");
    EXPECT_FALSE(modem.Send(service::kCtl, ctl::kGetVersionInfo).frame.empty());
    EXPECT_FALSE(modem.Send(service::kDms, dms::kSetOperatingMode, {{0x01, {2}}}).frame.empty());
    const Reply third = modem.Send(service::kDms, dms::kSetOperatingMode, {{0x01, {0}}});
    EXPECT_TRUE(third.frame.empty());
    EXPECT_EQ(third.journal, "DmsSetOperatingMode client=1 tx=3 mode=0 -> silent");
    EXPECT_EQ(modem.State().operatingMode, 2) << "an unanswered request changes nothing";
    EXPECT_TRUE(modem.Send(service::kCtl, ctl::kGetVersionInfo).frame.empty());
}

TEST(QmiDispatcher, UnknownMessagesAndClientsAreRejectedAsModemsDo) {
    Modem modem;
    const Reply unknown = modem.Send(service::kDms, 0x7777, {{0x10, {1, 2, 3, 4}}});
    EXPECT_EQ(Decode(unknown).error, qmi_error::kInvalidQmiCommand);
    EXPECT_EQ(unknown.journal, "Unknown service=2 message=0x7777 client=1 tx=1 tlv=0x10[4] -> 71");
    EXPECT_EQ(Decode(modem.Send(service::kCtl, 0x00AA)).error, qmi_error::kInvalidQmiCommand);

    QmiFrame stranger;
    stranger.service = service::kNas;
    stranger.client = 9;
    stranger.messageId = nas::kGetSignalInfo;
    EXPECT_EQ(Decode(Dispatch(stranger, sim::Scenario{}, modem.State())).error, qmi_error::kInvalidClientId);
}

TEST(QmiDispatcher, ClientIdsAreHandedOutReleasedAndDroppedBySync) {
    Modem modem("CtlAllocateCid.result[11] = 31\n");
    auto allocate = [&](uint8_t service) {
        return Decode(modem.Send(service::kCtl, ctl::kAllocateCid, {{0x01, {service}}}));
    };
    EXPECT_EQ(*allocate(service::kDms).Tlv(0x01), (Bytes{service::kDms, 1}));
    EXPECT_EQ(*allocate(service::kDms).Tlv(0x01), (Bytes{service::kDms, 2}));
    EXPECT_EQ(allocate(service::kUim).error, qmi_error::kInvalidServiceType) << "scripted: no UIM";
    EXPECT_EQ(allocate(0x01).error, qmi_error::kInvalidServiceType) << "WDS is not served";

    const Reply release = modem.Send(service::kCtl, ctl::kReleaseCid, {{0x01, {service::kDms, 1}}});
    EXPECT_EQ(Decode(release).error, 0);
    EXPECT_EQ(release.journal, "CtlReleaseCid client=0 tx=5 service=2 cid=1 -> 0");
    EXPECT_EQ(Decode(modem.Send(service::kCtl, ctl::kReleaseCid, {{0x01, {service::kDms, 1}}})).error,
              qmi_error::kInvalidClientId);
    EXPECT_EQ(*allocate(service::kDms).Tlv(0x01), (Bytes{service::kDms, 1})) << "the lowest free ID again";

    modem.Send(service::kCtl, ctl::kSync);
    EXPECT_TRUE(modem.State().clients.empty() || modem.State().clients[service::kDms].empty());
}

TEST(QmiDispatcher, OperatingModeAndCompositionPersist) {
    Modem modem;
    const Reply set = modem.Send(service::kDms, dms::kSetOperatingMode, {{0x01, {2}}});
    EXPECT_EQ(set.journal, "DmsSetOperatingMode client=1 tx=1 mode=2 -> 0");
    EXPECT_EQ(*Decode(modem.Send(service::kDms, dms::kGetOperatingMode)).Tlv(0x01), Bytes{2});
    modem.Send(service::kDms, dms::kSetOperatingMode, {{0x01, {4}}});
    EXPECT_EQ(*Decode(modem.Send(service::kDms, dms::kGetOperatingMode)).Tlv(0x01), Bytes{0}) << "reset: online";
    EXPECT_EQ(Decode(modem.Send(service::kDms, dms::kSetOperatingMode)).error, qmi_error::kMissingArgument);

    EXPECT_EQ(Decode(modem.Send(service::kDms, dms::kVendorSetUsbComposition, {{0x01, {8}}})).error, 0);
    EXPECT_EQ(*Decode(modem.Send(service::kDms, dms::kVendorGetUsbComposition)).Tlv(0x10), Bytes{8});
    EXPECT_EQ(Decode(modem.Send(service::kDms, dms::kVendorSetUsbComposition, {{0x01, {7}}})).error,
              qmi_error::kInvalidArgument);
    EXPECT_EQ(*Decode(modem.Send(service::kDms, dms::kVendorGetUsbComposition)).Tlv(0x10), Bytes{8});
}

TEST(QmiDispatcher, PinChangesShareOneSimAndNeverJournalThePins) {
    Modem modem("Sim.pin = \"1234\"\nSim.attempts = 2\n");
    const Reply wrong = modem.Send(service::kUim, uim::kChangePin, {UimSession(), UimPinChange("9999", "5678")});
    EXPECT_EQ(Decode(wrong).error, qmi_error::kIncorrectPin);
    EXPECT_EQ(*Decode(wrong).Tlv(0x10), (Bytes{1, 10})) << "attempts left travel with the error";
    EXPECT_EQ(wrong.journal, "UimChangePin client=1 tx=1 session=0 pin=1 old=\"****\" new=\"****\" -> 12");

    const Reply right = modem.Send(service::kUim, uim::kChangePin, {UimSession(), UimPinChange("1234", "56789")});
    EXPECT_EQ(Decode(right).error, 0);
    EXPECT_EQ(*Decode(right).Tlv(0x10), (Bytes{2, 10})) << "a change restores the attempts";

    // The DMS form acts on the same SIM, whose PIN is now 56789.
    const Reply dms = modem.Send(service::kDms, dms::kUimChangePin, {DmsPinChange("56789", "0000")});
    EXPECT_EQ(Decode(dms).error, 0);
    EXPECT_EQ(dms.journal, "DmsUimChangePin client=1 tx=3 pin=1 old=\"*****\" new=\"****\" -> 0");
    for (const Reply* reply : {&wrong, &right, &dms}) {
        for (const char* pin : {"1234", "9999", "5678", "56789", "0000"}) {
            EXPECT_EQ(reply->journal.find(pin), std::string::npos) << reply->journal;
        }
    }

    EXPECT_EQ(Decode(modem.Send(service::kDms, dms::kUimChangePin, {DmsPinChange("0000", "12")})).error,
              qmi_error::kInvalidArgument) << "a new PIN must have 4-8 digits";
    modem.Send(service::kDms, dms::kUimChangePin, {DmsPinChange("1111", "2222")});
    modem.Send(service::kDms, dms::kUimChangePin, {DmsPinChange("1111", "2222")});
    EXPECT_EQ(Decode(modem.Send(service::kDms, dms::kUimChangePin, {DmsPinChange("0000", "2222")})).error,
              qmi_error::kPinBlocked) << "no attempts left: even the right PIN is refused";
}

TEST(QmiDispatcher, MalformedPinRequestIsJournalledByShapeOnly) {
    Modem modem;
    // The old PIN's length byte claims more bytes than follow.
    const Reply reply = modem.Send(service::kDms, dms::kUimChangePin, {{0x01, {1, 9, '1', '2', '3', '4'}}});
    EXPECT_EQ(Decode(reply).error, qmi_error::kMissingArgument);
    EXPECT_EQ(reply.journal, "DmsUimChangePin client=1 tx=1 tlv=0x01[6] -> 17");
}

TEST(QmiDispatcher, EfIccidIsTheIccidInSwappedBcd) {
    EXPECT_EQ(EncodeIccidFile("89014103211118510720"),
              (Bytes{0x98, 0x10, 0x14, 0x30, 0x12, 0x11, 0x81, 0x15, 0x70, 0x02}));
    EXPECT_EQ(EncodeIccidFile("8944500102198304826"),
              (Bytes{0x98, 0x44, 0x05, 0x10, 0x20, 0x91, 0x38, 0x40, 0x28, 0xF6})) << "19 digits: F-padded";

    Modem modem("Sim.iccid = \"8944500102198304826\"\n");
    auto read = [&](uint16_t file, Bytes path, uint16_t offset, uint16_t length) {
        return modem.Send(service::kUim, uim::kReadTransparent,
                          {UimSession(), {0x02, TlvBuilder().U16(file).U8(path.size()).Bytes(path).Take()},
                           {0x03, TlvBuilder().U16(offset).U16(length).Take()}});
    };
    const Reply whole = read(kEfIccid, {0x00, 0x3F}, 0, 0);
    EXPECT_EQ(whole.journal,
              "UimReadTransparent client=1 tx=1 session=0 file=0x2FE2 path=3F00 offset=0 length=0 -> 0");
    const Response response = Decode(whole);
    EXPECT_EQ(*response.Tlv(0x10), (Bytes{0x90, 0x00}));
    Bytes expected = {10, 0};
    for (uint8_t b : EncodeIccidFile("8944500102198304826")) expected.push_back(b);
    EXPECT_EQ(*response.Tlv(0x11), expected);

    EXPECT_EQ(*Decode(read(kEfIccid, {0x00, 0x3F}, 8, 2)).Tlv(0x11), (Bytes{2, 0, 0x28, 0xF6}));
    EXPECT_EQ(Decode(read(kEfIccid, {0x00, 0x3F}, 8, 3)).error, qmi_error::kInvalidArgument);
    EXPECT_EQ(Decode(read(0x6F07, {0x00, 0x3F, 0xFF, 0x7F}, 0, 0)).error, qmi_error::kSimFileNotFound);
    EXPECT_EQ(Decode(read(kEfIccid, {}, 0, 0)).error, qmi_error::kSimFileNotFound) << "EF ICCID lives under the MF";
}

TEST(QmiDispatcher, SignalInfoCarriesThePresentTechnologies) {
    struct Case {
        const char* name;
        const char* scenario;
        std::vector<uint8_t> tlvs;
    };
    const Case cases[] = {
        {"healthy default: LTE only", "", {0x14}},
        {"a value switches its technology on", "NasGetSignalInfo.gsmRssi = -80\n", {0x12, 0x14}},
        {"switches", "NasGetSignalInfo.lte = 0\nNasGetSignalInfo.cdma = 1\nNasGetSignalInfo.hdr = 1\n"
                     "NasGetSignalInfo.wcdma = 1\n", {0x10, 0x11, 0x13}},
        {"nothing measured", "NasGetSignalInfo.lte = 0\n", {}},
    };
    for (const Case& c : cases) {
        Modem modem(c.scenario);
        const Response response = Decode(modem.Send(service::kNas, nas::kGetSignalInfo));
        std::vector<uint8_t> types;
        for (const Tlv& tlv : response.frame.tlvs) {
            if (tlv.type != kResultTlv) types.push_back(tlv.type);
        }
        EXPECT_EQ(types, c.tlvs) << c.name;
    }

    Modem modem("NasGetSignalInfo.lteRsrp = -140\nNasGetSignalInfo.lteSnr = -20\nNasGetSignalInfo.hdrIo = -105\n");
    const Response response = Decode(modem.Send(service::kNas, nas::kGetSignalInfo));
    EXPECT_EQ(*response.Tlv(0x14), (Bytes{0xC2, 0xF7, 0x74, 0xFF, 0xEC, 0xFF}));  // -62, -9, -140, -20
    EXPECT_EQ(*response.Tlv(0x11), (Bytes{0xB0, 12, 0, 5, 0x97, 0xFF, 0xFF, 0xFF}));  // -80, 12, 5, -105
}

TEST(QmiDispatcher, ListsOfCapabilitiesAndServices) {
    struct Case {
        const char* text;
        std::optional<Bytes> list;
    };
    const Case cases[] = {
        {"4, 5, 8", Bytes{4, 5, 8}}, {"0 2 3 11 16", Bytes{0, 2, 3, 11, 16}}, {"0x10,010", Bytes{16, 10}},
        {"", Bytes{}},               {"4, LTE", std::nullopt},               {"256", std::nullopt},
        {"-1", std::nullopt},        {"5x", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseByteList(c.text), c.list) << c.text;

    Modem modem("DmsGetCapabilities.radioInterfaces = \"8\"\nCtlGetVersionInfo.services = \"0 2 16\"\n");
    const Bytes capabilities = *Decode(modem.Send(service::kDms, dms::kGetCapabilities)).Tlv(0x01);
    ASSERT_EQ(capabilities.size(), 12u);
    EXPECT_EQ(Bytes(capabilities.begin() + 10, capabilities.end()), (Bytes{1, 8}));
    EXPECT_EQ(*Decode(modem.Send(service::kCtl, ctl::kGetVersionInfo)).Tlv(0x01),
              (Bytes{3, 0, 1, 0, 5, 0, 2, 1, 0, 14, 0, 16, 1, 0, 0, 0}));

    Modem typo("DmsGetCapabilities.radioInterfaces = \"LTE\"\n");
    const Bytes fallback = *Decode(typo.Send(service::kDms, dms::kGetCapabilities)).Tlv(0x01);
    EXPECT_EQ(Bytes(fallback.begin() + 10, fallback.end()), (Bytes{3, 4, 5, 8})) << "a bad list keeps the default";
}

TEST(QmiDispatcher, ExampleScenariosParseCleanly) {
    size_t checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(WEXAL_QMI_SCENARIOS_DIR)) {
        if (entry.path().extension() != ".scenario") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        std::vector<std::string> errors;
        sim::Scenario::Parse(text.str(), sim::EmulatorSchema(), &errors);
        EXPECT_TRUE(errors.empty()) << entry.path() << ": " << errors.front();
        ++checked;
    }
    EXPECT_GT(checked, 0u);
}

TEST(QmiDispatcher, ScenarioTyposAreReported) {
    std::vector<std::string> errors;
    sim::Scenario::Parse("DmsGetIdz.imei = \"1\"\nDmsGetIds.imie = \"1\"\nCtlAllocateCid.result[2,3] = 1\n"
                         "DmsGetIds.imei = 5\n",
                         sim::EmulatorSchema(), &errors);
    EXPECT_EQ(errors.size(), 4u);
}

}  // namespace
}  // namespace wexal::qmiemu
