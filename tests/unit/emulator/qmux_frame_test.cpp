// The QMUX frame codec and the stream cutter: well-formed frames round-trip,
// malformed ones are rejected with their reason and never read out of bounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "qmi_ids.h"
#include "qmux_frame.h"
#include "qmux_stream.h"

namespace wexal::qmiemu {
namespace {

using Bytes = std::vector<uint8_t>;

// DMS Get IDs from client 1, transaction 0x0102, with one TLV 0x10 = AA BB.
const Bytes kDmsRequest = {0x01, 0x11, 0x00, 0x00, 0x02, 0x01, 0x00, 0x02, 0x01,
                           0x25, 0x00, 0x05, 0x00, 0x10, 0x02, 0x00, 0xAA, 0xBB};
// CTL Allocate CID for DMS, transaction 7.
const Bytes kCtlRequest = {0x01, 0x0F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07,
                           0x22, 0x00, 0x04, 0x00, 0x01, 0x01, 0x00, 0x02};

TEST(QmuxFrame, DecodesServiceAndControlHeaders) {
    const DecodedFrame dms = DecodeFrame(kDmsRequest);
    ASSERT_TRUE(dms.frame) << DescribeFrameError(dms.error);
    EXPECT_EQ(dms.frame->service, service::kDms);
    EXPECT_EQ(dms.frame->client, 1);
    EXPECT_EQ(dms.frame->transaction, 0x0102);
    EXPECT_EQ(dms.frame->messageId, dms::kGetIds);
    ASSERT_EQ(dms.frame->tlvs.size(), 1u);
    EXPECT_EQ(dms.frame->tlvs[0].type, 0x10);
    EXPECT_EQ(dms.frame->tlvs[0].value, (Bytes{0xAA, 0xBB}));

    const DecodedFrame ctl = DecodeFrame(kCtlRequest);
    ASSERT_TRUE(ctl.frame) << DescribeFrameError(ctl.error);
    EXPECT_TRUE(ctl.frame->IsControl());
    EXPECT_EQ(ctl.frame->transaction, 7);
    EXPECT_EQ(ctl.frame->messageId, ctl::kAllocateCid);
    ASSERT_NE(ctl.frame->Find(0x01), nullptr);
    EXPECT_EQ(ctl.frame->Find(0x01)->value, Bytes{0x02});
}

TEST(QmuxFrame, EncodeGivesBackTheSameBytes) {
    for (const Bytes& wire : {kDmsRequest, kCtlRequest}) {
        const DecodedFrame decoded = DecodeFrame(wire);
        ASSERT_TRUE(decoded.frame);
        EXPECT_EQ(EncodeFrame(*decoded.frame), wire);
    }
}

TEST(QmuxFrame, RejectsMalformedFrames) {
    struct Case {
        const char* name;
        Bytes bytes;
        FrameError error;
    };
    const Case cases[] = {
        {"empty", {}, FrameError::kBadMarker},
        {"wrong marker", {0x02, 0x05, 0x00, 0x00, 0x02, 0x01}, FrameError::kBadMarker},
        {"QMUX header cut", {0x01, 0x05, 0x00, 0x00}, FrameError::kShortFrame},
        {"length too long", {0x01, 0x20, 0x00, 0x00, 0x02, 0x01, 0x00, 0x01, 0x00, 0x25, 0x00, 0x00, 0x00},
         FrameError::kLengthMismatch},
        {"length too short", {0x01, 0x05, 0x00, 0x00, 0x02, 0x01, 0x00, 0x01, 0x00, 0x25, 0x00, 0x00, 0x00},
         FrameError::kLengthMismatch},
        {"unknown service", {0x01, 0x0C, 0x00, 0x00, 0x42, 0x01, 0x00, 0x01, 0x00, 0x25, 0x00, 0x00, 0x00},
         FrameError::kUnknownService},
        {"service header cut", {0x01, 0x08, 0x00, 0x00, 0x02, 0x01, 0x00, 0x01, 0x00}, FrameError::kShortFrame},
        {"control header cut", {0x01, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x22, 0x00},
         FrameError::kShortFrame},
        {"TLV length beyond the message",
         {0x01, 0x0C, 0x00, 0x00, 0x02, 0x01, 0x00, 0x01, 0x00, 0x25, 0x00, 0x09, 0x00}, FrameError::kBadTlvLength},
        {"TLV header cut", {0x01, 0x0E, 0x00, 0x00, 0x02, 0x01, 0x00, 0x01, 0x00, 0x25, 0x00, 0x02, 0x00, 0x10, 0x01},
         FrameError::kTruncatedTlv},
        {"TLV value runs past the end",
         {0x01, 0x10, 0x00, 0x00, 0x02, 0x01, 0x00, 0x01, 0x00, 0x25, 0x00, 0x04, 0x00, 0x10, 0x05, 0x00, 0xAA},
         FrameError::kTruncatedTlv},
        {"second TLV truncated",
         {0x01, 0x12, 0x00, 0x00, 0x02, 0x01, 0x00, 0x01, 0x00, 0x25, 0x00, 0x06, 0x00, 0x10, 0x00, 0x00, 0x11,
          0xFF, 0xFF},
         FrameError::kTruncatedTlv},
    };
    for (const Case& c : cases) {
        const DecodedFrame decoded = DecodeFrame(c.bytes);
        EXPECT_FALSE(decoded.frame) << c.name;
        EXPECT_EQ(decoded.error, c.error) << c.name << ": " << DescribeFrameError(decoded.error);
    }
}

std::vector<StreamChunk> Drain(QmuxStream& stream) {
    std::vector<StreamChunk> chunks;
    while (std::optional<StreamChunk> chunk = stream.Next()) chunks.push_back(std::move(*chunk));
    return chunks;
}

TEST(QmuxStream, CutsFramesArrivingInPiecesAndBackToBack) {
    QmuxStream stream;
    Bytes both = kCtlRequest;
    both.insert(both.end(), kDmsRequest.begin(), kDmsRequest.end());
    stream.Append(std::span(both).first(10));
    EXPECT_TRUE(Drain(stream).empty()) << "an incomplete frame waits";
    stream.Append(std::span(both).subspan(10));
    const std::vector<StreamChunk> chunks = Drain(stream);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].bytes, kCtlRequest);
    EXPECT_EQ(chunks[1].bytes, kDmsRequest);
    EXPECT_EQ(stream.Pending(), 0u);
}

TEST(QmuxStream, SkipsNoiseUpToTheNextMarker) {
    struct Case {
        const char* name;
        Bytes noise;
    };
    const Case cases[] = {
        {"bytes without a marker", {0x7E, 0x00, 0xFF}},
        {"a marker with a length too small for a header", {0x01, 0x02, 0x00}},
        {"a marker with a zero length", {0x01, 0x00, 0x00, 0x55}},
    };
    for (const Case& c : cases) {
        QmuxStream stream;
        Bytes input = c.noise;
        input.insert(input.end(), kDmsRequest.begin(), kDmsRequest.end());
        stream.Append(input);
        const std::vector<StreamChunk> chunks = Drain(stream);
        ASSERT_FALSE(chunks.empty()) << c.name;
        size_t skipped = 0;
        for (size_t i = 0; i + 1 < chunks.size(); ++i) {
            EXPECT_EQ(chunks[i].kind, StreamChunk::Kind::kSkipped) << c.name;
            skipped += chunks[i].bytes.size();
        }
        EXPECT_EQ(skipped, c.noise.size()) << c.name;
        EXPECT_EQ(chunks.back().kind, StreamChunk::Kind::kFrame) << c.name;
        EXPECT_EQ(chunks.back().bytes, kDmsRequest) << c.name;
    }
}

}  // namespace
}  // namespace wexal::qmiemu
