// One MBIM control message as it crosses the control port: the 12-byte
// header (type, length, transaction) and the body of its type. Commands and
// their answers name a device service by its UUID and a command ID (CID),
// and carry an information buffer whose layout is the command's.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace wexal::qmiemu {

using MbimUuid = std::array<uint8_t, 16>;

namespace mbim_type {
constexpr uint32_t kOpen = 0x00000001;
constexpr uint32_t kClose = 0x00000002;
constexpr uint32_t kCommand = 0x00000003;
constexpr uint32_t kHostError = 0x00000004;
constexpr uint32_t kOpenDone = 0x80000001;
constexpr uint32_t kCloseDone = 0x80000002;
constexpr uint32_t kCommandDone = 0x80000003;
constexpr uint32_t kFunctionError = 0x80000004;
}  // namespace mbim_type

constexpr size_t kMbimHeaderSize = 12;
// Header, fragment header (2 x u32), service UUID, CID, command type, length.
constexpr size_t kMbimCommandHeaderSize = 48;
// The longest message the emulated modem takes or sends, as the maximum
// control transfer a host announces is at most this large in practice.
constexpr size_t kMbimLongestMessage = 64 * 1024;

constexpr uint32_t kMbimQuery = 0;
constexpr uint32_t kMbimSet = 1;

struct MbimMessage {
    uint32_t type = 0;
    uint32_t transaction = 0;
    uint32_t maxControlTransfer = 0;  // OPEN only
    uint32_t status = 0;              // the answers; HOST_ERROR's and FUNCTION_ERROR's error code
    MbimUuid service{};               // COMMAND and COMMAND_DONE
    uint32_t cid = 0;
    uint32_t commandType = 0;  // COMMAND: query or set
    std::vector<uint8_t> information;
};

enum class MbimError {
    kNone,
    kShortMessage,      // fewer bytes than the header of its type needs
    kLengthMismatch,    // the header's length disagrees with the bytes
    kUnknownType,       // not a message a host sends
    kFragmented,        // a command in more than one fragment
    kBadBufferLength,   // the information buffer's length disagrees with the bytes after it
};

struct DecodedMbim {
    std::optional<MbimMessage> message;
    MbimError error = MbimError::kNone;
};

// Decodes exactly one message a host sends; `bytes` must be all of it.
// Never reads outside `bytes`.
DecodedMbim DecodeMbim(std::span<const uint8_t> bytes);

// The wire bytes of a message the modem sends (the *_DONE answers and
// FUNCTION_ERROR), or of one a host sends, for tests and the fuzz target.
std::vector<uint8_t> EncodeMbim(const MbimMessage& message);

std::string_view DescribeMbimError(MbimError error);

// Little-endian 32-bit value at `at`; the caller checks the bounds.
uint32_t ReadU32(std::span<const uint8_t> bytes, size_t at);

}  // namespace wexal::qmiemu
