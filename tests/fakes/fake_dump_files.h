// Crash dump files double: each dump is an output file of the in-memory
// file set, with that set's faults.
#pragma once

#include <memory>
#include <string>

#include "fakes/fake_files.h"
#include "platform/dump_files.h"

namespace wexal::fakes {

class FakeDumpFiles : public platform::DumpFiles {
public:
    explicit FakeDumpFiles(FakeFiles& files) : files_(files) {}
    std::unique_ptr<platform::OutputFile> CreateDumpFile(const std::wstring& path) override {
        return files_.CreateOutputFile(path);
    }

private:
    FakeFiles& files_;
};

}  // namespace wexal::fakes
