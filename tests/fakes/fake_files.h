// Files double: an in-memory set of files.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/files.h"

namespace wexal::fakes {

class FakeFiles : public platform::Files {
public:
    bool ReadAllBytes(const std::wstring& path, std::string* bytes) override {
        auto found = files.find(path);
        if (found == files.end()) return false;
        *bytes = found->second;
        return true;
    }
    std::unique_ptr<platform::OutputFile> CreateOutputFile(const std::wstring& path) override {
        if (unwritable.count(path)) return nullptr;
        files[path].clear();
        return std::make_unique<File>(files[path], closed[path]);
    }

    std::map<std::wstring, std::string> files;
    std::map<std::wstring, bool> closed;
    std::set<std::wstring> unwritable;

private:
    class File : public platform::OutputFile {
    public:
        File(std::string& data, bool& closedFlag) : data_(data), closed_(closedFlag) { closed_ = false; }
        bool Write(const void* bytes, size_t count) override {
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
    };
};

}  // namespace wexal::fakes
