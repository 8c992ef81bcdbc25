// Doubles and a fixture for the logger's tests: the logger runs for real on
// a scratch folder, with a controllable clock, a captured debugger channel,
// an in-memory registry and a code page that shows unmappable characters
// (all from tests/fakes).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/toolbox/tbd_platform.h"
#include "common/toolbox/tbd_state.h"
#include "common/toolbox/toolboxdebug.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_code_pages.h"
#include "fakes/fake_log_ports.h"
#include "fakes/memory_registry.h"
#include "fakes/scratch_folder.h"
#include "platform/registry_value.h"

namespace tbdtest {

using wexal::platform::LocalTime;
using wexal::platform::RegistryRoot;

// The doubles of the log's ports (fakes/fake_log_ports.h) and its clock.
using wexal::fakes::FakeClock;
using wexal::fakes::CapturingDebugChannel;
using wexal::fakes::FolderChoice;
using wexal::fakes::SignalledEvents;
using wexal::fakes::KnownModules;
using wexal::fakes::StampedStorage;

// The settings record the tool itself passes.
TbdSettings ToolSettings();

class LoggerTest : public ::testing::Test {
protected:
    // The logger's lines start at Jul-04 09:05:03.007, tick 0x1234, counter
    // 12.345678 s.
    LoggerTest() {
        clock.local = {2025, 7, 4, 9, 5, 3, 7};
        clock.ticks = 0x1234;
        clock.counterFollowsTicks = false;
        clock.counter = 12345678;
    }
    void SetUp() override;
    void TearDown() override;

    // Starts like the tool: "WEXAL.txt", "WEXAL", overwrite, the tool's record.
    int32_t StartTool();
    std::wstring LogFolder() const;  // .../Velmaro/Logs
    std::wstring ArchiveFolder() const;
    std::wstring Path(const std::wstring& folder, const std::wstring& name) const;
    std::wstring CurrentLogPath() const { return TbdGetState().szLogFilePath; }
    static std::string ReadBytes(const std::wstring& path);
    void WriteBytes(const std::wstring& path, const std::string& bytes) const;
    // Names in a folder, sorted.
    std::vector<std::wstring> Names(const std::wstring& folder) const;
    // The debugger lines, each without its time, thread and level columns.
    std::vector<std::wstring> DebugTexts();
    void SetNumber(RegistryRoot root, const std::wstring& key, const std::wstring& name, uint32_t value) {
        registry->SetDword(root, key, name, value);
    }
    void SetWord(RegistryRoot root, const std::wstring& key, const std::wstring& name, const std::wstring& value) {
        registry->SetString(root, key, name, value);
    }

    static constexpr const wchar_t* kGeneral = L"Software\\ToolBoxDebug";
    static constexpr const wchar_t* kPerLogger = L"Software\\ToolBoxDebug\\WEXAL";

    // The logger's folders go under it; it goes once the logger has stopped.
    wexal::fakes::ScratchFolder scratch{"logger"};
    std::filesystem::path root = scratch.path();
    FakeClock clock;
    CapturingDebugChannel debug;
    FolderChoice folders;
    SignalledEvents events;
    wexal::fakes::LatinCodePage codePage;
    KnownModules modules;
    std::unique_ptr<wexal::fakes::MemoryRegistry> registry;
    wexal::platform::LogPorts realPorts;
    std::unique_ptr<StampedStorage> storage;
};

// Strips "Mon-dd hh:mm:ss.mmm seconds thread" and the level prefix of a line.
std::wstring TextOf(const std::wstring& line);
std::wstring Widen(const std::string& bytes);

}  // namespace tbdtest
