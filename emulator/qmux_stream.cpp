#include "qmux_stream.h"

#include <algorithm>

#include "qmux_frame.h"

namespace wexal::qmiemu {

void QmuxStream::Append(std::span<const uint8_t> bytes) { buffer_.insert(buffer_.end(), bytes.begin(), bytes.end()); }

StreamChunk QmuxStream::Take(StreamChunk::Kind kind, size_t count) {
    StreamChunk chunk{kind, std::vector<uint8_t>(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(count))};
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(count));
    return chunk;
}

// Bytes up to the next marker after the first byte (at least one byte).
size_t QmuxStream::NoiseLength() const {
    auto next = std::find(buffer_.begin() + 1, buffer_.end(), kQmuxMarker);
    return static_cast<size_t>(next - buffer_.begin());
}

std::optional<StreamChunk> QmuxStream::Next() {
    if (buffer_.empty()) return std::nullopt;
    if (buffer_[0] != kQmuxMarker) return Take(StreamChunk::Kind::kSkipped, NoiseLength());
    if (buffer_.size() < 3) return std::nullopt;
    const size_t length = static_cast<size_t>(buffer_[1] | buffer_[2] << 8);
    // A length too small for the QMUX header cannot be a frame: treat the
    // marker as noise rather than hand out a frame the decoder must reject.
    if (length < kQmuxHeaderSize - 1) return Take(StreamChunk::Kind::kSkipped, NoiseLength());
    if (buffer_.size() < length + 1) return std::nullopt;
    return Take(StreamChunk::Kind::kFrame, length + 1);
}

}  // namespace wexal::qmiemu
