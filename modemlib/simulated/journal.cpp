#include "journal.h"

#include <cstring>

namespace wexal::sim {

FileJournal* FileJournal::Adopt(std::FILE* file) { return new FileJournal(file); }

FileJournal::~FileJournal() { std::fclose(file_); }

void FileJournal::Write(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
}

JournalLine::JournalLine(std::string_view operation) : line_(operation) {}

JournalLine& JournalLine::Raw(std::string_view name, std::string_view value) {
    line_.append(" ").append(name).append("=").append(value);
    return *this;
}

JournalLine& JournalLine::Unsigned(std::string_view name, uint32_t value) { return Raw(name, std::to_string(value)); }

JournalLine& JournalLine::Signed(std::string_view name, int32_t value) { return Raw(name, std::to_string(value)); }

JournalLine& JournalLine::Text(std::string_view name, const char* text) {
    return Raw(name, text ? Quote(text) : std::string("null"));
}

JournalLine& JournalLine::Buffer(std::string_view name, const void* data, size_t size) {
    if (!data) return Raw(name, "null");
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] != 0) return Raw(name, "nonzero");
    }
    return Raw(name, "zero");
}

JournalLine& JournalLine::Hex(std::string_view name, const void* data, size_t size) {
    return Raw(name, data ? HexOf(data, size) : std::string("null"));
}

std::string JournalLine::Finish(uint32_t result) {
    line_.append(" -> ").append(std::to_string(result));
    return std::move(line_);
}

std::string HexOf(const void* data, size_t size) {
    static const char kDigits[] = "0123456789abcdef";
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::string hex;
    hex.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 15];
    }
    return hex;
}

std::string Quote(std::string_view text) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string quoted = "\"";
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\': quoted += "\\\\"; break;
        case '"': quoted += "\\\""; break;
        case '\n': quoted += "\\n"; break;
        case '\r': quoted += "\\r"; break;
        case '\t': quoted += "\\t"; break;
        default:
            if (byte < 0x20 || byte > 0x7E) {
                quoted += "\\x";
                quoted += kDigits[byte >> 4];
                quoted += kDigits[byte & 15];
            } else {
                quoted += c;
            }
        }
    }
    return quoted + "\"";
}

}  // namespace wexal::sim
