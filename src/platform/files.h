// File port for the front end: the input file of switches read as bytes,
// and the report file written one byte per character.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wexal::platform {

class InputFile {
public:
    virtual ~InputFile() = default;
    // Reads up to `capacity` bytes into `buffer`: the count read, 0 at the
    // end of the file, -1 when reading fails. The caller reads only as far
    // as it needs, so an endless source (a FIFO, /dev/zero) is no risk.
    virtual long Read(void* buffer, size_t capacity) = 0;
    // Text the file holds, as the program reads it: each byte the character
    // of the same code (0-255). Linux reads it as it reads the command
    // line, so a path in the file names the same file as on the command line.
    virtual std::wstring Text(const std::string& bytes) {
        std::wstring text;
        for (unsigned char byte : bytes) text.push_back(static_cast<wchar_t>(byte));
        return text;
    }
};

class OutputFile {
public:
    virtual ~OutputFile() = default;
    virtual bool Write(const void* bytes, size_t count) = 0;
    // Flushes and closes; false when that fails. Safe to call twice.
    virtual bool Close() = 0;
};

class Files {
public:
    virtual ~Files() = default;
    // Opens the file for reading as 8-bit bytes; null when it cannot be opened.
    virtual std::unique_ptr<InputFile> OpenInputFile(const std::wstring& path) = 0;
    // Creates the file or truncates it; other processes may read and write it
    // while it is open. Null when it cannot be opened.
    virtual std::unique_ptr<OutputFile> CreateOutputFile(const std::wstring& path) = 0;
};

}  // namespace wexal::platform
