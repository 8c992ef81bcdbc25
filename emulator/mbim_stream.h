// Cuts the byte stream of a pseudo-terminal into MBIM messages. A real
// control port hands over one message per read; a pseudo-terminal is a
// stream, so messages are cut by the length in their header. Bytes that
// cannot start a message a host sends are handed out as skipped runs, up to
// the next place where one could start.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "qmux_stream.h"

namespace wexal::qmiemu {

class MbimStream {
public:
    void Append(std::span<const uint8_t> bytes);

    // The next whole message or skipped run; nothing while a message is
    // still incomplete.
    std::optional<StreamChunk> Next();

private:
    bool PlausibleHeaderAt(size_t at) const;
    StreamChunk Take(StreamChunk::Kind kind, size_t count);

    std::vector<uint8_t> buffer_;
};

}  // namespace wexal::qmiemu
