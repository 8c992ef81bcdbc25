// Cuts the byte stream of the control port into QMUX frames. Bytes that
// cannot start a frame are handed out as skipped runs, so the reader resyncs
// at the next marker instead of stalling on noise.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace wexal::qmiemu {

struct StreamChunk {
    enum class Kind { kFrame, kSkipped };
    Kind kind = Kind::kFrame;
    std::vector<uint8_t> bytes;  // a whole frame (to decode), or the skipped bytes
};

class QmuxStream {
public:
    void Append(std::span<const uint8_t> bytes);

    // The next frame or skipped run; nothing while a frame is still incomplete.
    std::optional<StreamChunk> Next();

    size_t Pending() const { return buffer_.size(); }

private:
    StreamChunk Take(StreamChunk::Kind kind, size_t count);
    size_t NoiseLength() const;

    std::vector<uint8_t> buffer_;
};

}  // namespace wexal::qmiemu
