#include "mbim_stream.h"

#include "mbim_message.h"

namespace wexal::qmiemu {
namespace {
// Type and length: what it takes to judge where a message starts.
constexpr size_t kHeadBytes = 8;
}  // namespace

void MbimStream::Append(std::span<const uint8_t> bytes) { buffer_.insert(buffer_.end(), bytes.begin(), bytes.end()); }

bool MbimStream::PlausibleHeaderAt(size_t at) const {
    const std::span<const uint8_t> bytes(buffer_);
    const uint32_t type = ReadU32(bytes, at);
    const uint32_t length = ReadU32(bytes, at + 4);
    const bool hostType = type == mbim_type::kOpen || type == mbim_type::kClose || type == mbim_type::kCommand ||
                          type == mbim_type::kHostError;
    return hostType && length >= kMbimHeaderSize && length <= kMbimLongestMessage;
}

StreamChunk MbimStream::Take(StreamChunk::Kind kind, size_t count) {
    StreamChunk chunk{kind, std::vector<uint8_t>(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(count))};
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(count));
    return chunk;
}

std::optional<StreamChunk> MbimStream::Next() {
    if (buffer_.size() < kHeadBytes) return std::nullopt;
    if (PlausibleHeaderAt(0)) {
        const size_t length = ReadU32(buffer_, 4);
        if (buffer_.size() < length) return std::nullopt;
        return Take(StreamChunk::Kind::kFrame, length);
    }
    // Skip to the next place a header could start; the last few bytes are
    // kept, since they may be the start of one still arriving.
    size_t skip = 1;
    while (skip + kHeadBytes <= buffer_.size() && !PlausibleHeaderAt(skip)) ++skip;
    return Take(StreamChunk::Kind::kSkipped, skip);
}

}  // namespace wexal::qmiemu
