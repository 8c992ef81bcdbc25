// The emulated modem's MBIM side without a pseudo-terminal: the message
// codec, the stream cutter, and the answers to open, close, the basic-connect
// commands and QMI carried over MBIM.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emulator_schema.h"
#include "mbim_answer.h"
#include "mbim_catalog.h"
#include "mbim_dispatcher.h"
#include "mbim_message.h"
#include "mbim_stream.h"
#include "mbim_values.h"
#include "qmi_ids.h"
#include "qmux_frame.h"

namespace wexal::qmiemu {
namespace {

using Bytes = std::vector<uint8_t>;

// Only fills the struct; bytes appear when EncodeMbim or MbimModem::Send gets it, so one message
// can be kept and sent several times. Leaving out the information gives an empty buffer, as the
// queries in these tests do.
MbimMessage Command(uint32_t transaction, const MbimUuid& service, uint32_t cid, uint32_t type, Bytes information = {}) {
    MbimMessage message;
    message.type = mbim_type::kCommand;
    message.transaction = transaction;
    message.service = service;
    message.cid = cid;
    message.commandType = type;
    message.information = std::move(information);
    return message;
}

// The fixed 4096 reappears in the journal check as maxControlTransfer=4096, so the two have to
// change together.
MbimMessage Open(uint32_t transaction) {
    MbimMessage message;
    message.type = mbim_type::kOpen;
    message.transaction = transaction;
    message.maxControlTransfer = 4096;
    return message;
}

// Keeps what must outlive a single request: the parsed scenario, the modem state and the opened
// flag. All three go to DispatchMbim on each Send, so the order of Send calls within a test
// matters, while a new MbimModem starts from scratch.
class MbimModem {
public:
    explicit MbimModem(const std::string& scenarioText = "") {
        std::vector<std::string> errors;
        scenario_ = sim::Scenario::Parse(scenarioText, sim::EmulatorSchema(), &errors);
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(errors.empty()) << errors.front();
        // The state is derived from the scenario, so parsing has to come first.
        state_ = InitialModemState(scenario_);
    }
    Reply Send(const MbimMessage& request) {
        // Every request crosses the wire: encoded, then decoded as the port would.
        DecodedMbim decoded = DecodeMbim(EncodeMbim(request));
        EXPECT_TRUE(decoded.message) << DescribeMbimError(decoded.error);
        // Nothing in this class changes opened_ after it starts as false; an open or close takes
        // effect only through this argument, just as PIN changes and new clients do through
        // state_.
        return DispatchMbim(*decoded.message, scenario_, state_, opened_);
    }
    // The answer as a host reads it: type, status and information buffer.
    struct Answer {
        uint32_t type = 0;
        uint32_t status = 0;
        Bytes information;
    };
    // Unpacks a frame by fixed offsets: type at 0, total length at 4. A command answer has its
    // status at 40, the information length at 44 and the information from 48 on; the other answers
    // carry their status at 12.
    static Answer Read(const Reply& reply) {
        Answer answer;
        const Bytes& bytes = reply.frame;
        EXPECT_GE(bytes.size(), 16u);
        // EXPECT_GE records a failure but does not leave the function, so the size is tested again
        // before anything is read. A silent reply has an empty frame and would fail here, so it is
        // checked without Read.
        if (bytes.size() < 16) return answer;
        answer.type = ReadU32(bytes, 0);
        // The length in the header counts the whole frame, header included.
        EXPECT_EQ(ReadU32(bytes, 4), bytes.size());
        if (answer.type == mbim_type::kCommandDone) {
            answer.status = ReadU32(bytes, 40);
            answer.information.assign(bytes.begin() + 48, bytes.end());
            // The information was taken as everything after byte 48, so this fails if the stated
            // length is smaller or larger than what was really sent.
            EXPECT_EQ(ReadU32(bytes, 44), answer.information.size());
        } else {
            answer.status = ReadU32(bytes, 12);
        }
        return answer;
    }
    // Hands out the live state, not a copy, so a test sees what the last Send changed.
    ModemState& State() { return state_; }

private:
    sim::Scenario scenario_;
    ModemState state_;
    // A new modem is closed; tests send Open before the commands they expect to succeed.
    bool opened_ = false;
};

uint32_t U32At(const Bytes& bytes, size_t at) { return ReadU32(bytes, at); }

// The string an (offset, size) pair at `at` points to, as ASCII.
std::string StringAt(const Bytes& buffer, size_t at) {
    // The offset counts from the start of the information buffer, not of the frame, and the size
    // is in bytes, not characters.
    const uint32_t offset = U32At(buffer, at), size = U32At(buffer, at + 4);
    std::string text;
    // The text is UTF-16 with the low byte first, so every second byte is the ASCII character.
    // "1.0" has size 6 and is read at i = 0, 2 and 4; size 0 gives an empty string.
    for (uint32_t i = 0; i + 1 < size; i += 2) text += static_cast<char>(buffer[offset + i]);
    return text;
}

// The round trip proves the wire bytes good first. Each broken case then starts from a well-formed
// message and spoils one thing, so the error can be tied to that change.
TEST(MbimCodec, DecodesWhatItEncodesAndRejectsBrokenMessages) {
    const MbimMessage sent = Command(7, mbim_service::kBasicConnect, mbim_cid::kPin, kMbimSet, Bytes{1, 2, 3, 4});
    const Bytes wire = EncodeMbim(sent);
    ASSERT_EQ(wire.size(), kMbimCommandHeaderSize + 4);
    const DecodedMbim decoded = DecodeMbim(wire);
    ASSERT_TRUE(decoded.message);
    EXPECT_EQ(decoded.message->transaction, 7u);
    EXPECT_EQ(decoded.message->service, mbim_service::kBasicConnect);
    EXPECT_EQ(decoded.message->cid, mbim_cid::kPin);
    EXPECT_EQ(decoded.message->commandType, kMbimSet);
    EXPECT_EQ(decoded.message->information, (Bytes{1, 2, 3, 4}));

    struct Case {
        const char* name;
        Bytes bytes;
        MbimError error;
    };
    // The length in the header stays as it was, so the message is now one byte longer than it
    // says.
    Bytes longer = wire;
    longer.push_back(0);
    Bytes fragment = wire;
    fragment[12] = 2;  // two fragments
    Bytes buffer = wire;
    // Only 4 bytes follow the command header, and the total length still agrees, so the claimed 9
    // is the one thing wrong.
    buffer[44] = 9;  // the information buffer's length
    Bytes answer = EncodeMbim(Open(1));
    // Byte 3 is the top byte of the little-endian type, which turns 0x00000001 into 0x80000001.
    answer[3] = 0x80;  // OPEN_DONE, which only a modem sends
    Bytes shortCommand = EncodeMbim(Open(1));
    // The length field still matches the 16 bytes, so the refusal has to come from the minimum
    // size of a command.
    shortCommand[0] = 3;  // a COMMAND of 16 bytes
    const Case cases[] = {
        {"header cut", Bytes(wire.begin(), wire.begin() + 8), MbimError::kShortMessage},
        {"length disagrees", longer, MbimError::kLengthMismatch},
        {"fragmented", fragment, MbimError::kFragmented},
        {"buffer length", buffer, MbimError::kBadBufferLength},
        {"modem's type", answer, MbimError::kUnknownType},
        {"short command", shortCommand, MbimError::kShortMessage},
    };
    for (const Case& c : cases) {
        const DecodedMbim broken = DecodeMbim(c.bytes);
        EXPECT_FALSE(broken.message) << c.name;
        // Checking the reason as well keeps a case from passing because some other check refused
        // the message.
        EXPECT_EQ(broken.error, c.error) << c.name;
    }
}

// The input holds five noise bytes, one whole message and the first 20 bytes of another, and Next
// has to hand them out in that order.
TEST(MbimStream, CutsMessagesByLengthAndSkipsNoiseUpToTheNext) {
    const Bytes open = EncodeMbim(Open(1));
    const Bytes caps = EncodeMbim(Command(2, mbim_service::kBasicConnect, mbim_cid::kDeviceCaps, kMbimQuery));
    MbimStream stream;
    Bytes input = {0xde, 0xad, 0xbe, 0xef, 0x01};
    input.insert(input.end(), open.begin(), open.end());
    input.insert(input.end(), caps.begin(), caps.begin() + 20);  // half a message
    stream.Append(input);

    std::optional<StreamChunk> noise = stream.Next();
    ASSERT_TRUE(noise);
    EXPECT_EQ(noise->kind, StreamChunk::Kind::kSkipped);
    EXPECT_EQ(noise->bytes.size(), 5u);
    std::optional<StreamChunk> first = stream.Next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->bytes, open);
    EXPECT_FALSE(stream.Next()) << "an incomplete message waits for its bytes";
    // Continues exactly where the first piece stopped. The result can equal caps only if the
    // stream kept the first 20 bytes when Next returned nothing.
    stream.Append(std::span<const uint8_t>(caps).subspan(20));
    std::optional<StreamChunk> second = stream.Next();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->bytes, caps);
    EXPECT_FALSE(stream.Next());
}

// The same query is sent before the open, while open and after the close, so only the state of the
// function can explain the different answers.
TEST(MbimDispatch, CommandsNeedAnOpenFunctionAndCloseEndsIt) {
    MbimModem modem;
    const MbimMessage caps = Command(1, mbim_service::kBasicConnect, mbim_cid::kDeviceCaps, kMbimQuery);
    Reply before = modem.Send(caps);
    EXPECT_EQ(MbimModem::Read(before).type, mbim_type::kFunctionError);
    EXPECT_EQ(MbimModem::Read(before).status, mbim_protocol_error::kNotOpened);
    // A refused command is journalled too, with the reason in place of a status.
    EXPECT_EQ(before.journal, "MbimDeviceCaps query tx=1 -> not opened");

    Reply opened = modem.Send(Open(2));
    EXPECT_EQ(MbimModem::Read(opened).type, mbim_type::kOpenDone);
    EXPECT_EQ(MbimModem::Read(opened).status, 0u);
    EXPECT_EQ(opened.journal, "MbimOpen tx=2 maxControlTransfer=4096 -> 0");
    EXPECT_EQ(MbimModem::Read(modem.Send(caps)).type, mbim_type::kCommandDone);

    MbimMessage close;
    close.type = mbim_type::kClose;
    close.transaction = 3;
    EXPECT_EQ(MbimModem::Read(modem.Send(close)).type, mbim_type::kCloseDone);
    // The close must really reset the opened state; answering CLOSE_DONE alone would let this
    // query through.
    EXPECT_EQ(MbimModem::Read(modem.Send(caps)).type, mbim_type::kFunctionError);
}

// Scenario values are read back at their offsets in the information buffer. The "1.0" and the
// telephone number are not set here, so they show the defaults.
TEST(MbimDispatch, BasicConnectAnswersCarryTheScenariosValues) {
    MbimModem modem("MbimDeviceCaps.deviceId = \"490154203237518\"\n"
                    "MbimDeviceCaps.firmwareInfo = \"FW 2.1\"\n"
                    "Sim.iccid = \"8944500102198304826\"\n"
                    "MbimSignalState.rssi = 12\n");
    modem.Send(Open(1));
    const Bytes caps =
        MbimModem::Read(modem.Send(Command(2, mbim_service::kBasicConnect, mbim_cid::kDeviceCaps, kMbimQuery)))
            .information;
    EXPECT_EQ(U32At(caps, 4), 1u);  // cellular class GSM
    // The strings at 40, 48 and 56 lie eight bytes apart because each is stored as a four-byte
    // offset and a four-byte size, with the text elsewhere in the buffer.
    EXPECT_EQ(StringAt(caps, 40), "490154203237518");
    EXPECT_EQ(StringAt(caps, 48), "FW 2.1");
    EXPECT_EQ(StringAt(caps, 56), "1.0");
    const Bytes ready = MbimModem::Read(modem.Send(Command(3, mbim_service::kBasicConnect,
                                                           mbim_cid::kSubscriberReadyStatus, kMbimQuery)))
                            .information;
    EXPECT_EQ(StringAt(ready, 12), "8944500102198304826");
    EXPECT_EQ(U32At(ready, 24), 1u);  // one telephone number
    // The pair for the first number follows the count at 24, so it means something only when that
    // count is at least 1.
    EXPECT_EQ(StringAt(ready, 28), "+15555550123");
    const Bytes signal =
        MbimModem::Read(modem.Send(Command(4, mbim_service::kBasicConnect, mbim_cid::kSignalState, kMbimQuery)))
            .information;
    EXPECT_EQ(U32At(signal, 0), 12u);
}

TEST(MbimDispatch, PinChangeActsOnTheSimAndTheJournalMasksThePins) {
    MbimModem modem("Sim.pin = \"1234\"\n");
    modem.Send(Open(1));
    // Each call is a complete request with its own transaction number, but all act on one SIM, so
    // the PIN left by one call is the old PIN for the next.
    const auto change = [&](uint32_t tx, const char* pin, const char* newPin) {
        MbimBuilder request;
        request.U32(2).U32(3).String(pin).String(newPin);  // PIN1, change
        return modem.Send(Command(tx, mbim_service::kBasicConnect, mbim_cid::kPin, kMbimSet, request.Take()));
    };
    // The SIM holds 1234, so this uses up one attempt: 3 - 1 = 2 are left, which is read at offset
    // 8 below.
    Reply wrong = change(2, "9999", "5678");
    EXPECT_EQ(wrong.journal, "MbimPin set tx=2 type=2 operation=3 pin=\"****\" new=\"****\" -> 2");
    const MbimModem::Answer failed = MbimModem::Read(wrong);
    EXPECT_EQ(failed.status, mbim_status::kFailure);
    EXPECT_EQ(U32At(failed.information, 8), 2u) << "the attempts left come with the failure";

    const MbimModem::Answer changed = MbimModem::Read(change(3, "1234", "5678"));
    EXPECT_EQ(changed.status, 0u);
    EXPECT_EQ(U32At(changed.information, 0), 2u);  // PIN1
    EXPECT_EQ(U32At(changed.information, 8), 3u);  // attempts restored
    EXPECT_EQ(modem.State().sim.pin, "5678");
    // The old PIN is right by now, so the refusal is due to the two-digit new PIN.
    EXPECT_EQ(MbimModem::Read(change(4, "5678", "12")).status, mbim_status::kInvalidParameters);
}

// One QMI frame is sent to two modems that differ only in the scenario line listing the service.
TEST(MbimDispatch, QmiTravelsOverMbimOnlyWhenTheServiceIsListed) {
    QmiFrame request;
    request.service = service::kCtl;
    request.transaction = 1;
    request.messageId = ctl::kAllocateCid;
    request.tlvs.push_back({0x01, {service::kDms}});
    // The complete QMUX frame becomes the information buffer of an MBIM command, unchanged.
    const Bytes frame = EncodeFrame(request);

    MbimModem withQmi("MbimDeviceServices.qmi = 1\n");
    withQmi.Send(Open(1));
    Reply carried = withQmi.Send(Command(2, mbim_service::kQmi, mbim_cid::kQmiMessage, kMbimSet, frame));
    // The journal names the QMI request inside, not the MBIM command that carried it.
    EXPECT_EQ(carried.journal, "CtlAllocateCid client=0 tx=1 service=2 -> 0");
    const MbimModem::Answer answer = MbimModem::Read(carried);
    EXPECT_EQ(answer.status, 0u);
    // The information buffer of the answer is again a whole QMUX frame, so the ordinary frame
    // decoder reads it.
    const DecodedFrame response = DecodeFrame(answer.information);
    ASSERT_TRUE(response.frame);
    EXPECT_EQ(response.frame->messageId, ctl::kAllocateCid);
    EXPECT_EQ(withQmi.State().clients[service::kDms].size(), 1u);

    MbimModem native;
    native.Send(Open(1));
    Reply refused = native.Send(Command(2, mbim_service::kQmi, mbim_cid::kQmiMessage, kMbimSet, frame));
    EXPECT_EQ(MbimModem::Read(refused).status, mbim_status::kNoDeviceSupport);
    // rfind with position 0 matches only at the start of the text, so this is a prefix check and
    // the end of the line is left open.
    EXPECT_EQ(refused.journal.rfind("MbimUnknown set tx=2 service=d1a30bc2-f97a-6e43-bf65-c7e24fb0f0d3 cid=1", 0), 0u)
        << refused.journal;
}

TEST(MbimDispatch, ScriptedStatusesAndSilence) {
    // A list of results is used up call by call: the first caps query gets 0, the second 14.
    MbimModem modem("MbimDeviceCaps.result = 0, 14\nMbimSignalState.silent = 1\n");
    modem.Send(Open(1));
    const MbimMessage caps = Command(2, mbim_service::kBasicConnect, mbim_cid::kDeviceCaps, kMbimQuery);
    EXPECT_EQ(MbimModem::Read(modem.Send(caps)).status, 0u);
    EXPECT_EQ(MbimModem::Read(modem.Send(caps)).status, 14u);  // not initialized, on the second call
    Reply silent = modem.Send(Command(3, mbim_service::kBasicConnect, mbim_cid::kSignalState, kMbimQuery));
    // Silence means an empty frame, yet the request is still journalled.
    EXPECT_TRUE(silent.frame.empty());
    EXPECT_EQ(silent.journal, "MbimSignalState query tx=3 -> silent");
}

}  // namespace
}  // namespace wexal::qmiemu
