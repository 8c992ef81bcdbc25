// The output of tbdunscramble: written beside its final name and moved into
// place only once it is complete, so a failed run never leaves a torn file
// and never touches the input.
#pragma once

#include <cstdio>
#include <string>

namespace tbdunscramble {

// True when both names lead to one file (the same device and inode, or the
// same volume and file ID), whatever their spelling or the links between
// them. False when either does not exist.
bool SameFile(const char* first, const char* second);

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();  // removes the temporary file unless it was committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates a new temporary file in the folder of `target`.
    bool Create(const char* target);
    std::FILE* stream() const { return stream_; }
    // Closes the temporary file and renames it to the target, replacing a
    // file of that name; false when either step fails.
    bool Commit();

private:
    std::FILE* stream_ = nullptr;
    std::string target_;
    std::string temporary_;
};

}  // namespace tbdunscramble
