// The journal: one line per call into the simulated modem, with every
// argument as the tool passed it, so tests can check exactly what was sent.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace wexal::sim {

class Journal {
public:
    virtual ~Journal() = default;
    // One complete line, without its line end.
    virtual void Write(std::string_view line) = 0;
};

// Appends to a file and flushes every line, so a test still sees the calls
// made before the tool crashed.
class FileJournal : public Journal {
public:
    // Takes over a file open for appending.
    static FileJournal* Adopt(std::FILE* file);
    ~FileJournal() override;
    void Write(std::string_view line) override;

private:
    explicit FileJournal(std::FILE* file) : file_(file) {}
    std::FILE* file_;
};

// Builds one journal line: "<Operation> name=value ... -> result".
class JournalLine {
public:
    explicit JournalLine(std::string_view operation);

    JournalLine& Unsigned(std::string_view name, uint32_t value);
    JournalLine& Signed(std::string_view name, int32_t value);
    // In-string, quoted with C escapes; null pointers show as null.
    JournalLine& Text(std::string_view name, const char* text);
    // The value an out-pointer holds on entry.
    template <class T>
    JournalLine& Preset(std::string_view name, const T* slot) {
        if (!slot) return Raw(name, "null");
        if constexpr (static_cast<T>(-1) < 0) return Signed(name, *slot);
        else return Unsigned(name, *slot);
    }
    // An out-buffer: "zero" when all `size` bytes are 0, else "nonzero".
    JournalLine& Buffer(std::string_view name, const void* data, size_t size);
    // The bytes as lowercase hex.
    JournalLine& Hex(std::string_view name, const void* data, size_t size);
    JournalLine& Raw(std::string_view name, std::string_view value);

    std::string Finish(uint32_t result);

private:
    std::string line_;
};

// Lowercase hex of the bytes.
std::string HexOf(const void* data, size_t size);

// Double-quoted, with \\ \" \n \r \t and \xHH for other bytes outside 0x20-0x7E.
std::string Quote(std::string_view text);

}  // namespace wexal::sim
