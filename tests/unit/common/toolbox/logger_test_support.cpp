/*
 * Puts the logger on a scratch folder with doubles for its clock, registry, events and debugger
 * channel, and reads back what it wrote. SetUp must run first: it resets the logger's state and
 * hands over pointers to fixture members, and the path helpers need its storage for the separator.
 * StartTool then starts the logger, and TearDown stops it while those members still exist.
 */
#include "logger_test_support.h"

#include "frontend/log_settings.h"

#include <algorithm>
#include <fstream>

namespace tbdtest {

// The record the tool itself starts with.
TbdSettings ToolSettings() { return wexal::frontend::WexalLogSettings(); }

// Makes a new registry and storage but leaves the clock, events, modules and captured debugger
// lines as they were, which matters to tests that call it again.
void LoggerTest::SetUp() {
    std::filesystem::create_directories(root / "common");
    folders.common = (root / "common").wstring();
    TbdGetState().Reset();
    registry = std::make_unique<wexal::fakes::MemoryRegistry>();
    realPorts = wexal::platform::CreateLogPorts();
    storage = std::make_unique<StampedStorage>(*realPorts.storage);
    TbdPlatform platform;
    platform.clock = &clock;
    platform.storage = storage.get();
    platform.folders = &folders;
    platform.registry = registry.get();
    platform.events = &events;
    platform.debug = &debug;
    platform.codePage = &codePage;
    platform.modules = &modules;
    TbdSetPlatform(platform);
}

void LoggerTest::TearDown() {
    TbdStop();
    TbdGetState().Reset();
}

int32_t LoggerTest::StartTool() {
    const TbdSettings settings = ToolSettings();
    return TbdStart(L"WEXAL.txt", L"WEXAL", true, &settings, nullptr);
}

std::wstring LoggerTest::Path(const std::wstring& folder, const std::wstring& name) const {
    return folder + storage->Separator() + name;
}

std::wstring LoggerTest::LogFolder() const { return Path(Path(folders.common, L"Velmaro"), L"Logs"); }

std::wstring LoggerTest::ArchiveFolder() const { return Path(LogFolder(), L"WEXAL Archived Logs"); }

// Binary mode keeps each CR LF for exact comparison; a file that cannot be opened gives an empty
// string.
std::string LoggerTest::ReadBytes(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void LoggerTest::WriteBytes(const std::wstring& path, const std::string& bytes) const {
    std::ofstream out(std::filesystem::path(path), std::ios::binary);
    out << bytes;
}

// The error code keeps a missing folder from throwing, so it gives an empty list. Directory order
// is unspecified, hence the sort.
std::vector<std::wstring> LoggerTest::Names(const std::wstring& folder) const {
    std::vector<std::wstring> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(folder), error)) {
        names.push_back(entry.path().filename().wstring());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Cuts after the first prefix in the list that the line contains, so a line ending in " i :
// hello\r\n" gives "hello"; without a prefix only the line ends go.
std::wstring TextOf(const std::wstring& line) {
    std::wstring text = line;
    for (const wchar_t* prefix : {L" t :   ", L" i :   ", L" E :   ", L" h : ", L" ? : "}) {
        const size_t found = text.find(prefix);
        if (found != std::wstring::npos) {
            text = text.substr(found + std::wcslen(prefix));
            break;
        }
    }
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
    return text;
}

std::vector<std::wstring> LoggerTest::DebugTexts() {
    std::vector<std::wstring> texts;
    for (const auto& line : debug.Lines()) texts.push_back(TextOf(line));
    return texts;
}

// Going through unsigned char turns byte 0xE9 into U+00E9 instead of a sign-extended value.
std::wstring Widen(const std::string& bytes) {
    std::wstring wide;
    for (unsigned char c : bytes) wide.push_back(c);
    return wide;
}

}  // namespace tbdtest
