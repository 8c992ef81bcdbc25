// The emulator's port seen from a host that writes raw bytes: noise and
// malformed frames are journalled and skipped, delayed answers let later
// ones pass, scripted noise precedes its answer byte for byte, and a hang-up
// reaches the host.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "emulator_process.h"
#include "qmi_ids.h"
#include "qmux_frame.h"
#include "qmux_stream.h"

namespace wexal::qmiemu {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::Emulator;

// The host end of the port: raw writes, reads with a bound.
class Host {
public:
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
    // process.
    explicit Host(const std::string& port) : fd_(open(port.c_str(), O_RDWR | O_NOCTTY)) {
        EXPECT_GE(fd_, 0) << port;
    }
    ~Host() {
        if (fd_ >= 0) close(fd_);
    }

    // All bytes must go out in a single write. ASSERT needs a function returning void, and it
    // leaves only this function, not the test that called it.
    void Write(const Bytes& bytes) { ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }

    // Reads until `count` bytes arrived, the line hangs up, or 5 s passed.
    Bytes Read(size_t count, bool* hungUp = nullptr) {
        Bytes bytes;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (bytes.size() < count && std::chrono::steady_clock::now() < limit) {
            pollfd watch{fd_, POLLIN, 0};
            // Waits at most 100 ms at a time so that the 5 s limit is checked again even when
            // nothing arrives.
            if (poll(&watch, 1, 100) <= 0) continue;
            uint8_t buffer[512];
            // Never asks for more than is still missing, so later bytes stay in the port for the
            // next Read.
            const ssize_t got = read(fd_, buffer, std::min(sizeof buffer, count - bytes.size()));
            if (got <= 0) {
                // Set only on a hang-up and never cleared here, so the caller has to start it as
                // false. End of file and a failed read both count.
                if (hungUp) *hungUp = true;
                break;
            }
            bytes.insert(bytes.end(), buffer, buffer + got);
        }
        return bytes;
    }

    // The next whole answer frame, decoded.
    QmiFrame ReadFrame() {
        QmuxStream stream;
        // Reads single bytes because the stream object lives only for this call: anything taken
        // beyond the end of the frame would be lost to the next one. Skipped noise is passed over.
        for (int i = 0; i < 512; ++i) {
            stream.Append(Read(1));
            if (std::optional<StreamChunk> chunk = stream.Next(); chunk && chunk->kind == StreamChunk::Kind::kFrame) {
                DecodedFrame decoded = DecodeFrame(chunk->bytes);
                EXPECT_TRUE(decoded.frame) << DescribeFrameError(decoded.error);
                // An empty frame lets the caller's own checks fail instead of reading a missing
                // value.
                return decoded.frame ? *decoded.frame : QmiFrame{};
            }
        }
        ADD_FAILURE() << "no answer frame";
        return {};
    }

private:
    int fd_;
};

Bytes Request(uint8_t service, uint8_t client, uint16_t transaction, uint16_t message, std::vector<Tlv> tlvs = {}) {
    QmiFrame frame;
    frame.service = service;
    frame.client = client;
    frame.transaction = transaction;
    frame.messageId = message;
    frame.tlvs = std::move(tlvs);
    return EncodeFrame(frame);
}
// Sends several frames in one write, so the emulator has to find the boundaries itself.
Bytes Joined(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}
// The first client granted is number 1, which the tests then use as a fixed client id.
Bytes AllocateDms(uint16_t transaction) {
    return Request(service::kCtl, 0, transaction, ctl::kAllocateCid, {{0x01, {service::kDms}}});
}

TEST(EmulatorPort, SkipsNoiseAndMalformedFramesAndAnswersTheNextGoodOne) {
    Emulator emulator("");
    Host host(emulator.Port());
    Bytes unknownService = Request(service::kDms, 1, 1, dms::kGetIds);
    // Byte 4 of the frame is the service. The length is untouched, so the frame is still cut out
    // whole and only then refused.
    unknownService[4] = 0x42;
    Bytes truncatedTlv = Request(service::kDms, 1, 2, dms::kGetIds, {{0x10, {1, 2, 3}}});
    // The TLV starts after 13 header bytes, with its type at 13 and its length at 14. The frame
    // has 13 + 3 + 3 = 19 bytes, of which only 3 are value bytes.
    truncatedTlv[14] = 9;  // the TLV claims 9 value bytes
    host.Write(Joined({{0x7E, 0x00, 0xFF}, unknownService, truncatedTlv, AllocateDms(7)}));

    const QmiFrame answer = host.ReadFrame();
    EXPECT_EQ(answer.messageId, ctl::kAllocateCid);
    EXPECT_EQ(answer.transaction, 7);
    ASSERT_NE(answer.Find(0x01), nullptr);
    EXPECT_EQ(answer.Find(0x01)->value, (Bytes{service::kDms, 1}));
    // Compares the whole journal, so an extra or missing entry fails as well.
    EXPECT_EQ(emulator.Journal(),
              "noise 3 bytes\n"
              "malformed frame (unknown service) 13 bytes\n"
              "malformed frame (truncated TLV) 19 bytes\n"
              "CtlAllocateCid client=0 tx=7 service=2 -> 0\n");
}

TEST(EmulatorPort, DelayedAnswerLetsALaterRequestPass) {
    Emulator emulator("DmsGetModel.delay = 400\n");
    Host host(emulator.Port());
    host.Write(AllocateDms(1));
    ASSERT_EQ(host.ReadFrame().messageId, ctl::kAllocateCid);
    // The delayed request goes first, so the reversed order of the answers below can only come
    // from the delay.
    host.Write(Joined({Request(service::kDms, 1, 2, dms::kGetModel), Request(service::kDms, 1, 3, dms::kGetIds)}));
    EXPECT_EQ(host.ReadFrame().messageId, dms::kGetIds);
    EXPECT_EQ(host.ReadFrame().messageId, dms::kGetModel);
}

TEST(EmulatorPort, ScriptedGarbageGoesOutBeforeItsAnswer) {
    // The doubled backslashes leave the escapes for the scenario parser to turn into four bytes.
    Emulator emulator("CtlAllocateCid.garbage = \"\\x01\\x02\\x00\\xAA\"\n");
    Host host(emulator.Port());
    host.Write(AllocateDms(1));
    const Bytes answer = EncodeFrame([] {
        QmiFrame frame;
        frame.qmuxFlags = kQmuxFlagsFromModem;
        frame.messageFlags = message_flags::kCtlResponse;
        frame.transaction = 1;
        frame.messageId = ctl::kAllocateCid;
        frame.tlvs = {{kResultTlv, {0, 0, 0, 0}}, {0x01, {service::kDms, 1}}};
        return frame;
    }());
    const Bytes expected = Joined({{0x01, 0x02, 0x00, 0xAA}, answer});
    // Compares raw bytes, since ReadFrame would pass over the noise that this test is about.
    EXPECT_EQ(host.Read(expected.size()), expected);
}

TEST(EmulatorPort, HangUpReachesTheHostAfterTheLastAnswer) {
    // The client allocation is the first of the two answers and DmsGetIds the second, which leaves
    // the third request without one.
    Emulator emulator("Port.closeAfter = 2\n");
    Host host(emulator.Port());
    host.Write(AllocateDms(1));
    EXPECT_EQ(host.ReadFrame().messageId, ctl::kAllocateCid);
    // Both requests go out in one write, so the last one is sent before the port closes.
    host.Write(Joined({Request(service::kDms, 1, 2, dms::kGetIds), Request(service::kDms, 1, 3, dms::kGetModel)}));
    EXPECT_EQ(host.ReadFrame().messageId, dms::kGetIds) << "the last answer still arrives";
    bool hungUp = false;
    // Asking for one byte returns as soon as the line hangs up, and would catch a stray answer.
    EXPECT_TRUE(host.Read(1, &hungUp).empty()) << "nothing after the last answer";
    EXPECT_TRUE(hungUp);
    EXPECT_TRUE(emulator.ExitsByItself());
    EXPECT_EQ(emulator.Journal().find("DmsGetModel"), std::string::npos) << "the third request went unanswered";
}

}  // namespace
}  // namespace wexal::qmiemu
