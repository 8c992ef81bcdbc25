// One QMUX frame as it crosses the control port: the 0x01 marker, the QMUX
// header (length, flags, service, client) and one QMI message (its header and
// TLVs). The control service (CTL, 0) has a one-byte transaction number, every
// other service two bytes, so the header layout depends on the service.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace wexal::qmiemu {

constexpr uint8_t kQmuxMarker = 0x01;
constexpr uint8_t kQmuxFlagsFromHost = 0x00;
constexpr uint8_t kQmuxFlagsFromModem = 0x80;

// Bytes before the QMI message: marker, length (2), flags, service, client.
constexpr size_t kQmuxHeaderSize = 6;
constexpr size_t kCtlMessageHeaderSize = 6;      // flags, transaction, message, TLV length
constexpr size_t kServiceMessageHeaderSize = 7;  // flags, transaction (2), message, TLV length
constexpr size_t kTlvHeaderSize = 3;             // type, length (2)

struct Tlv {
    uint8_t type = 0;
    std::vector<uint8_t> value;
};

struct QmiFrame {
    uint8_t qmuxFlags = kQmuxFlagsFromHost;
    uint8_t service = 0;
    uint8_t client = 0;
    uint8_t messageFlags = 0;  // request, response or indication (values differ for CTL)
    uint16_t transaction = 0;
    uint16_t messageId = 0;
    std::vector<Tlv> tlvs;

    bool IsControl() const { return service == 0; }
    // The first TLV of this type, or null.
    const Tlv* Find(uint8_t type) const;
};

enum class FrameError {
    kNone,
    kBadMarker,          // the first byte is not 0x01
    kShortFrame,         // fewer bytes than the headers need
    kLengthMismatch,     // the QMUX length disagrees with the bytes of the frame
    kUnknownService,     // a service this modem does not serve
    kBadTlvLength,       // the message's TLV length disagrees with the bytes after its header
    kTruncatedTlv,       // a TLV runs past the end of the message
};

struct DecodedFrame {
    std::optional<QmiFrame> frame;
    FrameError error = FrameError::kNone;
};

// Decodes exactly one frame; `bytes` must be the whole frame (marker to last
// TLV byte). Never reads outside `bytes`.
DecodedFrame DecodeFrame(std::span<const uint8_t> bytes);

// The wire bytes of a frame. TLVs longer than the format allows are the
// caller's fault and are cut to the 16-bit length.
std::vector<uint8_t> EncodeFrame(const QmiFrame& frame);

// A short English description for the journal.
std::string_view DescribeFrameError(FrameError error);

}  // namespace wexal::qmiemu
