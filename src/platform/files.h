// File port for the front end: the input file of switches read as bytes,
// and the report file written one byte per character.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wexal::platform {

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
    // Reads the whole file as 8-bit bytes; false when it cannot be opened.
    virtual bool ReadAllBytes(const std::wstring& path, std::string* bytes) = 0;
    // Creates the file or truncates it; other processes may read and write it
    // while it is open. Null when it cannot be opened.
    virtual std::unique_ptr<OutputFile> CreateOutputFile(const std::wstring& path) = 0;
};

}  // namespace wexal::platform
