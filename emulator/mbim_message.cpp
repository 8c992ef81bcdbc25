/*
 * Converts between wire bytes and MbimMessage, with all integers little-endian. Decoding accepts
 * only messages a host sends and checks sizes before reading each part, so a failure yields an
 * error and no message. Encoding also covers the modem's answers and fills in the length last.
 */
#include "mbim_message.h"

#include <algorithm>

namespace wexal::qmiemu {
namespace {

// Lowest byte first: 0x80000003 becomes 03 00 00 80.
void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// MbimStream::PlausibleHeaderAt keeps the same list; a type added only here would be skipped by
// the stream.
bool IsHostMessage(uint32_t type) {
    return type == mbim_type::kOpen || type == mbim_type::kClose || type == mbim_type::kCommand ||
           type == mbim_type::kHostError;
}

bool CarriesCommand(uint32_t type) { return type == mbim_type::kCommand || type == mbim_type::kCommandDone; }

}  // namespace

uint32_t ReadU32(std::span<const uint8_t> bytes, size_t at) {
    // The casts come before the shifts because a byte promotes to signed int, where a shift by 24
    // could reach the sign bit.
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

DecodedMbim DecodeMbim(std::span<const uint8_t> bytes) {
    DecodedMbim decoded;
    if (bytes.size() < kMbimHeaderSize) {
        decoded.error = MbimError::kShortMessage;
        return decoded;
    }
    MbimMessage message;
    message.type = ReadU32(bytes, 0);
    message.transaction = ReadU32(bytes, 8);
    if (ReadU32(bytes, 4) != bytes.size()) {
        decoded.error = MbimError::kLengthMismatch;
        return decoded;
    }
    if (!IsHostMessage(message.type)) {
        decoded.error = MbimError::kUnknownType;
        return decoded;
    }
    // A command needs 48 bytes, CLOSE the bare 12, and OPEN or HOST_ERROR 16 for their one value.
    // The fixed-offset reads below rely on this check.
    const size_t needed = message.type == mbim_type::kCommand ? kMbimCommandHeaderSize
                          : message.type == mbim_type::kClose ? kMbimHeaderSize
                                                               : kMbimHeaderSize + 4;
    if (bytes.size() < needed) {
        decoded.error = MbimError::kShortMessage;
        return decoded;
    }
    if (message.type == mbim_type::kOpen) message.maxControlTransfer = ReadU32(bytes, 12);
    if (message.type == mbim_type::kHostError) message.status = ReadU32(bytes, 12);
    if (message.type == mbim_type::kCommand) {
        if (ReadU32(bytes, 12) != 1 || ReadU32(bytes, 16) != 0) {
            decoded.error = MbimError::kFragmented;
            return decoded;
        }
        std::copy_n(bytes.begin() + 20, message.service.size(), message.service.begin());
        message.cid = ReadU32(bytes, 36);
        message.commandType = ReadU32(bytes, 40);
        const uint32_t length = ReadU32(bytes, 44);
        // The subtraction can't wrap, as at least 48 bytes are present. A 60-byte message must
        // announce 12.
        if (length != bytes.size() - kMbimCommandHeaderSize) {
            decoded.error = MbimError::kBadBufferLength;
            return decoded;
        }
        message.information.assign(bytes.begin() + kMbimCommandHeaderSize, bytes.end());
    }
    decoded.message = std::move(message);
    return decoded;
}

std::vector<uint8_t> EncodeMbim(const MbimMessage& message) {
    std::vector<uint8_t> out;
    PutU32(out, message.type);
    PutU32(out, 0);  // the length, once known
    PutU32(out, message.transaction);
    if (CarriesCommand(message.type)) {
        PutU32(out, 1);  // one fragment
        PutU32(out, 0);  // the first
        out.insert(out.end(), message.service.begin(), message.service.end());
        PutU32(out, message.cid);
        // Command type and status share this position: a command carries the first, its answer the
        // second.
        PutU32(out, message.type == mbim_type::kCommand ? message.commandType : message.status);
        PutU32(out, static_cast<uint32_t>(message.information.size()));
        out.insert(out.end(), message.information.begin(), message.information.end());
    } else if (message.type == mbim_type::kOpen) {
        PutU32(out, message.maxControlTransfer);
    } else if (message.type != mbim_type::kClose) {
        PutU32(out, message.status);
    }
    // Overwrites the placeholder in bytes 4 to 7 with the total size, header included, which is
    // what DecodeMbim compares against.
    const uint32_t length = static_cast<uint32_t>(out.size());
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(length >> (8 * i));
    return out;
}

std::string_view DescribeMbimError(MbimError error) {
    switch (error) {
    case MbimError::kNone: return "none";
    case MbimError::kShortMessage: return "short message";
    case MbimError::kLengthMismatch: return "length mismatch";
    case MbimError::kUnknownType: return "unknown message type";
    case MbimError::kFragmented: return "fragmented command";
    case MbimError::kBadBufferLength: return "bad information buffer length";
    }
    // Reached only for a value outside the enumerators.
    return "unknown";
}

}  // namespace wexal::qmiemu
