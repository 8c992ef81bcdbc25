/*
 * Lays out and parses MBIM information buffers, converting strings between UTF-8 and UTF-16LE. The
 * builder gathers the fixed part first and sets strings and structures aside, each with the
 * position of its pair; Take then appends them and patches the pairs, because a data offset is
 * known only once the fixed part is complete. The reader moves one cursor through the fixed part
 * and follows a pair without moving that cursor into the data. A failed read makes later reads
 * fail too, so a caller can chain them and test the outcome once.
 */
#include "mbim_values.h"

namespace wexal::qmiemu {
namespace {

void Put(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// One code point of UTF-8 at `text[at]`, advancing `at`; a byte that starts
// no valid sequence stands for itself (as Latin-1).
uint32_t NextCodePoint(std::string_view text, size_t& at) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(at);
    // The leads 0xC0, 0xC1 and 0xF5 upwards get no continuation bytes: they could only begin
    // overlong forms or code points beyond Unicode.
    const size_t extra = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 && lead < 0xF0 ? 2 : lead >= 0xC2 && lead < 0xE0 ? 1 : 0;
    if (extra > 0 && at + extra < text.size()) {
        // The mask drops the length bits of the lead: 0x1F, 0x0F or 0x07 for one, two or three
        // further bytes. 0xC3 0xA9 gives 3, then 3 << 6 | 0x29 = 0xE9.
        uint32_t point = lead & (0x3Fu >> extra);
        bool valid = true;
        for (size_t i = 1; valid && i <= extra; ++i) {
            valid = (byte(at + i) & 0xC0) == 0x80;
            point = point << 6 | (byte(at + i) & 0x3F);
        }
        if (valid) {
            at += extra + 1;
            return point;
        }
    }
    // Only the lead is consumed, so the bytes after a broken sequence are decoded afresh and the
    // caller's loop still moves on.
    ++at;
    return lead;
}

void AppendUtf8(std::string& out, uint32_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | point >> 6);
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | point >> 12);
        out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | point >> 18);
        out += static_cast<char>(0x80 | (point >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

}  // namespace

std::vector<uint8_t> Utf16FromUtf8(std::string_view text) {
    std::vector<uint8_t> out;
    const auto unit = [&](uint32_t value) {
        out.push_back(static_cast<uint8_t>(value));
        out.push_back(static_cast<uint8_t>(value >> 8));
    };
    for (size_t at = 0; at < text.size();) {
        const uint32_t point = NextCodePoint(text, at);
        if (point < 0x10000) {
            unit(point);
        } else {
            // Code points above 0xFFFF need a surrogate pair: 0x1F600 less 0x10000 is 0xF600,
            // which splits into 0xD83D and 0xDE00.
            unit(0xD800 + ((point - 0x10000) >> 10));
            unit(0xDC00 + ((point - 0x10000) & 0x3FF));
        }
    }
    return out;
}

MbimBuilder& MbimBuilder::U32(uint64_t value) {
    for (int i = 0; i < 4; ++i) fixed_.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return *this;
}

MbimBuilder& MbimBuilder::Bytes(std::span<const uint8_t> bytes) {
    fixed_.insert(fixed_.end(), bytes.begin(), bytes.end());
    return *this;
}

MbimBuilder& MbimBuilder::String(std::string_view text) { return Blob(Utf16FromUtf8(text)); }

MbimBuilder& MbimBuilder::Blob(std::vector<uint8_t> bytes) {
    // The position is taken before the two zero fields are appended, so it names the pair's first
    // byte. It is an index because fixed_ may reallocate as it grows.
    pointed_.push_back({fixed_.size(), std::move(bytes)});
    return U32(0).U32(0);
}

std::vector<uint8_t> MbimBuilder::Take() {
    std::vector<uint8_t> out = std::move(fixed_);
    for (const Pointed& pointed : pointed_) {
        // Skipping empty data leaves the pair at the zeros Blob wrote.
        if (pointed.bytes.empty()) continue;
        while (out.size() % 4) out.push_back(0);
        // A U32 followed by the string "AB" makes a fixed part of 12 bytes with the pair at 4,
        // which becomes (12, 4). The size leaves out the padding.
        Put(out, pointed.pairAt, static_cast<uint32_t>(out.size()));
        Put(out, pointed.pairAt + 4, static_cast<uint32_t>(pointed.bytes.size()));
        out.insert(out.end(), pointed.bytes.begin(), pointed.bytes.end());
    }
    while (out.size() % 4) out.push_back(0);
    pointed_.clear();
    return out;
}

bool MbimReader::U32(uint32_t& out) {
    // at_ never passes the end of the buffer, so the subtraction cannot wrap.
    ok_ = ok_ && buffer_.size() - at_ >= 4;
    if (!ok_) return false;
    out = 0;
    for (int i = 0; i < 4; ++i) out |= static_cast<uint32_t>(buffer_[at_ + i]) << (8 * i);
    at_ += 4;
    return true;
}

bool MbimReader::String(std::string& out) {
    uint32_t offset = 0;
    uint32_t size = 0;
    if (!U32(offset) || !U32(size)) return false;
    // The offset is checked before it is subtracted, which keeps a large one from wrapping round
    // and passing. The pair (0, 0) passes and yields an empty string.
    if (size % 2 != 0 || offset > buffer_.size() || size > buffer_.size() - offset) {
        ok_ = false;
        return false;
    }
    out.clear();
    for (size_t i = offset; i < offset + size; i += 2) {
        uint32_t point = static_cast<uint32_t>(buffer_[i] | buffer_[i + 1] << 8);
        // A high surrogate is joined only with a low one that lies wholly inside the string;
        // otherwise it is converted as a unit of its own.
        if (point >= 0xD800 && point < 0xDC00 && i + 3 < offset + size) {
            const uint32_t low = static_cast<uint32_t>(buffer_[i + 2] | buffer_[i + 3] << 8);
            if (low >= 0xDC00 && low < 0xE000) {
                point = 0x10000 + ((point - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        AppendUtf8(out, point);
    }
    return true;
}

}  // namespace wexal::qmiemu
