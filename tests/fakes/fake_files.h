// Files double: an in-memory set of files.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/files.h"

namespace wexal::fakes {

// Reading and writing treat the bytes differently: an input file serves a copy taken when it is
// opened, while an output file empties its entry in `files` and appends to it directly, so a test
// sees each write before Close. Output files hold references into `files` and `closed`, so those
// entries, and this object, must stay while one is in use. Faults are chosen by path and looked up
// only at creation.
class FakeFiles : public platform::Files {
public:
    std::unique_ptr<platform::InputFile> OpenInputFile(const std::wstring& path) override {
        auto found = files.find(path);
        if (found == files.end()) return nullptr;
        return std::make_unique<StringInputFile>(found->second);
    }
    std::unique_ptr<platform::OutputFile> CreateOutputFile(const std::wstring& path) override {
        if (unwritable.count(path)) return nullptr;
        files[path].clear();
        // Inserting other paths into a std::map does not move these entries, so several output
        // files can be open at once. A path in `full` is emptied all the same.
        return std::make_unique<File>(files[path], closed[path], full.count(path) != 0);
    }

    std::map<std::wstring, std::string> files;
    std::map<std::wstring, bool> closed;
    std::set<std::wstring> unwritable;
    std::set<std::wstring> full;  // open, but every write fails as on a full disk

    // Reads a copy of the bytes, at most `chunk` at a time, and counts what it
    // handed out; -1 once `failAfter` bytes have been read.
    class StringInputFile : public platform::InputFile {
    public:
        explicit StringInputFile(std::string bytes, size_t chunk = 4096, size_t failAfter = SIZE_MAX)
            : bytes_(std::move(bytes)), chunk_(chunk), failAfter_(failAfter) {}
        long Read(void* buffer, size_t capacity) override {
            if (offset_ >= failAfter_) return -1;
            // Ten bytes with `chunk` 4 and `failAfter` 6 come out as 4, then 2, then -1. Without a
            // failure point the end of the bytes gives 0.
            size_t n = std::min({capacity, chunk_, bytes_.size() - offset_, failAfter_ - offset_});
            std::memcpy(buffer, bytes_.data() + offset_, n);
            offset_ += n;
            return static_cast<long>(n);
        }
        size_t bytesRead() const { return offset_; }

    private:
        std::string bytes_;
        size_t chunk_;
        size_t failAfter_;
        size_t offset_ = 0;
    };

private:
    class File : public platform::OutputFile {
    public:
        File(std::string& data, bool& closedFlag, bool full) : data_(data), closed_(closedFlag), full_(full) {
            // Creating the same path again takes back the flag an earlier Close set.
            closed_ = false;
        }
        bool Write(const void* bytes, size_t count) override {
            if (full_) return false;
            data_.append(static_cast<const char*>(bytes), count);
            return true;
        }
        bool Close() override {
            closed_ = true;
            return true;
        }

    private:
        std::string& data_;
        bool& closed_;
        bool full_;
    };
};

}  // namespace wexal::fakes
