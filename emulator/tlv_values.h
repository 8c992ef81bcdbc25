// Little-endian TLV values: a builder for answers and a bounds-checked reader
// for requests. The reader never reads past its value; a short value makes
// every later read fail instead of inventing bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wexal::qmiemu {

class TlvBuilder {
public:
    TlvBuilder& U8(int64_t value) {
        bytes_.push_back(static_cast<uint8_t>(value));
        return *this;
    }
    TlvBuilder& U16(int64_t value) { return U8(value).U8(value >> 8); }
    TlvBuilder& U32(int64_t value) { return U16(value).U16(value >> 16); }
    TlvBuilder& Bytes(std::span<const uint8_t> bytes) {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return *this;
    }
    TlvBuilder& Text(std::string_view text) {
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }
    // A string preceded by its one-byte length (cut at 255 bytes).
    TlvBuilder& Text8(std::string_view text) {
        const std::string_view cut = text.substr(0, 255);
        return U8(static_cast<int64_t>(cut.size())).Text(cut);
    }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

class TlvReader {
public:
    explicit TlvReader(std::span<const uint8_t> value) : value_(value) {}

    bool U8(uint8_t& out) {
        if (!Has(1)) return false;
        out = value_[at_++];
        return true;
    }
    bool U16(uint16_t& out) {
        if (!Has(2)) return false;
        out = static_cast<uint16_t>(value_[at_] | value_[at_ + 1] << 8);
        at_ += 2;
        return true;
    }
    bool Bytes(size_t count, std::vector<uint8_t>& out) {
        if (!Has(count)) return false;
        out.assign(value_.begin() + static_cast<std::ptrdiff_t>(at_),
                   value_.begin() + static_cast<std::ptrdiff_t>(at_ + count));
        at_ += count;
        return true;
    }
    // A string preceded by its one-byte length.
    bool Text8(std::string& out) {
        uint8_t length = 0;
        std::vector<uint8_t> bytes;
        if (!U8(length) || !Bytes(length, bytes)) return false;
        out.assign(bytes.begin(), bytes.end());
        return true;
    }
    bool AtEnd() const { return ok_ && at_ == value_.size(); }

private:
    bool Has(size_t count) {
        ok_ = ok_ && value_.size() - at_ >= count;
        return ok_;
    }

    std::span<const uint8_t> value_;
    size_t at_ = 0;
    bool ok_ = true;
};

}  // namespace wexal::qmiemu
