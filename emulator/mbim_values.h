// MBIM information buffers: a fixed part of little-endian 32-bit fields and
// (offset, size) pairs that point into a data part after it, where strings
// (UTF-16LE, no terminator) and nested structures lie, each padded to four
// bytes. Offsets count from the start of the buffer. A builder for answers
// and a bounds-checked reader for requests.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wexal::qmiemu {

class MbimBuilder {
public:
    MbimBuilder& U32(uint64_t value);
    MbimBuilder& U64(uint64_t value) { return U32(value).U32(value >> 32); }
    MbimBuilder& Bytes(std::span<const uint8_t> bytes);
    // An (offset, size) pair in the fixed part for a string in the data part;
    // an empty string is the pair (0, 0). ASCII and UTF-8 become UTF-16LE.
    MbimBuilder& String(std::string_view text);
    // An (offset, size) pair for a structure laid out in the data part.
    MbimBuilder& Blob(std::vector<uint8_t> bytes);
    std::vector<uint8_t> Take();

private:
    struct Pointed {
        size_t pairAt;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> fixed_;
    std::vector<Pointed> pointed_;
};

class MbimReader {
public:
    explicit MbimReader(std::span<const uint8_t> buffer) : buffer_(buffer) {}

    bool U32(uint32_t& out);
    // A string through its (offset, size) pair, as UTF-8; false when the pair
    // points outside the buffer or the size is odd.
    bool String(std::string& out);

private:
    std::span<const uint8_t> buffer_;
    size_t at_ = 0;
    bool ok_ = true;
};

std::vector<uint8_t> Utf16FromUtf8(std::string_view text);

}  // namespace wexal::qmiemu
