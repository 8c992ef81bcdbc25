/*
 * Converts between QMUX bytes and QmiFrame in both directions. Decoding works inwards from the
 * QMUX header to the message header to the TLVs, and each length must match the bytes present
 * before the next layer is read. The first mismatch ends it with an error and no frame. Encoding
 * works the other way: it builds the TLVs first, since both outer lengths depend on their size.
 */
#include "qmux_frame.h"

#include "qmi_ids.h"

namespace wexal::qmiemu {
namespace {

// Little-endian and unchecked: the caller must make sure that two bytes exist at this position.
uint16_t ReadU16(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

void AppendU16(std::vector<uint8_t>& out, size_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>(value >> 8 & 0xFF));
}

DecodedFrame Failure(FrameError error) { return {std::nullopt, error}; }

// Splits the TLV area of a message; every TLV must end inside it.
FrameError DecodeTlvs(std::span<const uint8_t> area, std::vector<Tlv>& tlvs) {
    size_t at = 0;
    while (at < area.size()) {
        if (area.size() - at < kTlvHeaderSize) return FrameError::kTruncatedTlv;
        const uint16_t length = ReadU16(area, at + 1);
        // The header was checked just above, so the subtraction cannot wrap. A TLV claiming 5
        // bytes with 4 left is refused here.
        if (area.size() - at - kTlvHeaderSize < length) return FrameError::kTruncatedTlv;
        const auto value = area.subspan(at + kTlvHeaderSize, length);
        tlvs.push_back({area[at], std::vector<uint8_t>(value.begin(), value.end())});
        // An empty value still moves on by the header size, so the loop ends.
        at += kTlvHeaderSize + length;
    }
    return FrameError::kNone;
}

}  // namespace

const Tlv* QmiFrame::Find(uint8_t type) const {
    for (const Tlv& tlv : tlvs) {
        if (tlv.type == type) return &tlv;
    }
    return nullptr;
}

DecodedFrame DecodeFrame(std::span<const uint8_t> bytes) {
    if (bytes.empty() || bytes[0] != kQmuxMarker) return Failure(FrameError::kBadMarker);
    if (bytes.size() < kQmuxHeaderSize) return Failure(FrameError::kShortFrame);
    // The QMUX length counts every byte after the marker.
    if (ReadU16(bytes, 1) != bytes.size() - 1) return Failure(FrameError::kLengthMismatch);

    QmiFrame frame;
    frame.qmuxFlags = bytes[3];
    frame.service = bytes[4];
    frame.client = bytes[5];
    // Must come before the message is read, because the service decides which of the two header
    // layouts applies.
    if (!IsServedService(frame.service)) return Failure(FrameError::kUnknownService);

    const auto message = bytes.subspan(kQmuxHeaderSize);
    const size_t headerSize = frame.IsControl() ? kCtlMessageHeaderSize : kServiceMessageHeaderSize;
    if (message.size() < headerSize) return Failure(FrameError::kShortFrame);
    frame.messageFlags = message[0];
    size_t at = 1;
    // Control messages carry a one-byte transaction number, the others two bytes, which shifts
    // every field after it.
    if (frame.IsControl()) {
        frame.transaction = message[at];
        at += 1;
    } else {
        frame.transaction = ReadU16(message, at);
        at += 2;
    }
    frame.messageId = ReadU16(message, at);
    const uint16_t tlvLength = ReadU16(message, at + 2);
    // The TLV length must account for exactly the rest of the message, so trailing bytes are
    // refused as well as missing ones.
    if (tlvLength != message.size() - headerSize) return Failure(FrameError::kBadTlvLength);

    if (FrameError error = DecodeTlvs(message.subspan(headerSize), frame.tlvs); error != FrameError::kNone) {
        // TLVs split off before the bad one are dropped with the frame.
        return Failure(error);
    }
    return {std::move(frame), FrameError::kNone};
}

std::vector<uint8_t> EncodeFrame(const QmiFrame& frame) {
    std::vector<uint8_t> tlvArea;
    for (const Tlv& tlv : frame.tlvs) {
        // The length field has 16 bits. Capping the length here cuts a longer value to 65535
        // bytes, and using the same number for the copy keeps the field and the data in step.
        const size_t length = tlv.value.size() > 0xFFFF ? 0xFFFF : tlv.value.size();
        tlvArea.push_back(tlv.type);
        AppendU16(tlvArea, length);
        tlvArea.insert(tlvArea.end(), tlv.value.begin(), tlv.value.begin() + static_cast<std::ptrdiff_t>(length));
    }

    std::vector<uint8_t> out;
    const size_t headerSize = frame.IsControl() ? kCtlMessageHeaderSize : kServiceMessageHeaderSize;
    out.reserve(kQmuxHeaderSize + headerSize + tlvArea.size());
    out.push_back(kQmuxMarker);
    // Leaves out the marker, as DecodeFrame expects: a control message without TLVs takes 12 bytes
    // and is given length 11.
    AppendU16(out, kQmuxHeaderSize - 1 + headerSize + tlvArea.size());
    out.push_back(frame.qmuxFlags);
    out.push_back(frame.service);
    out.push_back(frame.client);
    out.push_back(frame.messageFlags);
    // Only the low byte of the transaction number fits in a control header.
    if (frame.IsControl()) out.push_back(static_cast<uint8_t>(frame.transaction));
    else AppendU16(out, frame.transaction);
    AppendU16(out, frame.messageId);
    AppendU16(out, tlvArea.size());
    out.insert(out.end(), tlvArea.begin(), tlvArea.end());
    return out;
}

std::string_view DescribeFrameError(FrameError error) {
    switch (error) {
    case FrameError::kNone: return "no error";
    case FrameError::kBadMarker: return "no QMUX marker";
    case FrameError::kShortFrame: return "frame shorter than its headers";
    case FrameError::kLengthMismatch: return "QMUX length does not match the frame";
    case FrameError::kUnknownService: return "unknown service";
    case FrameError::kBadTlvLength: return "TLV length does not match the message";
    case FrameError::kTruncatedTlv: return "truncated TLV";
    }
    // Reached only by a value outside the enumerators listed above.
    return "unknown error";
}

}  // namespace wexal::qmiemu
