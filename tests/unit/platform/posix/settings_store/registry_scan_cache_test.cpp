// The scans of a large .reg file kept between runs: used only for the very
// file they were made from, and only from a folder of this user's own.
#ifndef _WIN32

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/posix/settings_store/registry_posix.h"
#include "platform/posix/settings_store/registry_scan_cache.h"
#include "platform/registry_value.h"

namespace wexal::platform {
namespace {

namespace fs = std::filesystem;

// Runs a file registry over a generated machine .reg file and a cache folder in a temporary
// directory, and checks when a kept scan answers in place of the file. SetUp writes the file and
// sets the injected clock ten seconds past its modification time; TraceLevel then builds a new
// registry and cache object, which stands for one run. The tests tell the two sources apart by
// altering the kept scan's bytes: TBDOL_ERROR came from the cache, TBDOL_TRACE from the file. The
// clock value is shared state, so a test that rewrites the file has to set it again.
constexpr long long kSecond = 1000000000LL;

// Uses nanoseconds since the epoch, the unit the fixture's clock hands to the cache; 5 s and 20 ns
// give 5000000020.
long long ModifiedNanoseconds(const fs::path& file) {
    struct stat info {};
    ::stat(file.c_str(), &info);
    return static_cast<long long>(info.st_mtim.tv_sec) * kSecond + info.st_mtim.tv_nsec;
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

class ScanCacheTest : public ::testing::Test {
public:
    void SetUp() override {
        // The process ID keeps runs at the same time apart; the removal that follows clears what
        // an earlier process with the same ID left.
        folder_ = fs::temp_directory_path() / ("wexal-scan-cache-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // A machine file well past the size worth keeping a scan of: other
        // vendors' keys around the logger's.
        std::string text = "Windows Registry Editor Version 5.00\r\n\r\n";
        // Fifty products share a vendor: keys 0 to 49 go under Vendor0 and key 50 starts Vendor1.
        // The loop ends at twice the smallest kept size, so the file stays over the limit.
        for (int key = 0; text.size() < 2 * RegistryScanCache::kSmallestKeptFile; ++key) {
            text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor" + std::to_string(key / 50) + "\\Product" +
                    std::to_string(key) + "]\r\n\"Name\"=\"Some product name\"\r\n\r\n";
        }
        text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ToolBoxDebug]\r\n\"TraceLevel\"=\"TBDOL_TRACE\"\r\n\r\n";
        WriteBytes(MachineFile(), text);
        now_ = ModifiedNanoseconds(MachineFile()) + 10 * kSecond;
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path MachineFile() const { return folder_ / "HKEY_LOCAL_MACHINE.reg"; }
    fs::path CacheFolder() const { return folder_ / "cache"; }

    // TraceLevel as a fresh registry (a new run) over the file and the cache reads it.
    std::wstring TraceLevel() {
        // The clock reads now_ at the time of the call, so a test can move it between runs.
        auto clock = [this] { return now_; };
        auto registry = CreateFileRegistry((folder_ / "HKEY_CURRENT_USER.reg").string(), MachineFile().string(),
                                           std::make_unique<RegistryScanCache>(CacheFolder().string(), clock));
        long result = 0;
        // The file spells this path SOFTWARE, so the lookup also depends on key names ignoring
        // case.
        auto key = registry->CreateKey(RegistryRoot::LocalMachine, L"Software\\ToolBoxDebug", false, &result);
        RegistryValue value;
        std::wstring text;
        // The order matters: the value is decoded only after the query has filled it.
        if (!key || key->QueryValue(L"TraceLevel", &value) != kRegistryOk || !ReadStringValue(value, &text)) {
            return L"(none)";
        }
        return text;
    }

    std::vector<fs::path> KeptScans() const {
        std::vector<fs::path> scans;
        if (!fs::exists(CacheFolder())) return scans;
        for (const auto& entry : fs::directory_iterator(CacheFolder())) scans.push_back(entry.path());
        return scans;
    }

    // Makes the kept scan say TBDOL_ERROR: a run that answers that used it.
    void AlterKeptScan() {
        const auto scans = KeptScans();
        ASSERT_EQ(scans.size(), 1u);
        std::string bytes = ReadBytes(scans[0]);
        const size_t at = bytes.find("TBDOL_TRACE");
        ASSERT_NE(at, std::string::npos);
        // Both words are 11 characters long, so the scan keeps its size and every offset in it;
        // only the answer changes.
        bytes.replace(at, 11, "TBDOL_ERROR");
        WriteBytes(scans[0], bytes);
    }

    fs::path folder_;
    long long now_ = 0;
};

TEST_F(ScanCacheTest, ALaterRunReadsTheKeptScanInsteadOfTheFile) {
    EXPECT_EQ(TraceLevel(), L"TBDOL_TRACE");
    ASSERT_EQ(KeptScans().size(), 1u);
    EXPECT_EQ(fs::status(CacheFolder()).permissions() & fs::perms::all, fs::perms::owner_all);
    AlterKeptScan();
    EXPECT_EQ(TraceLevel(), L"TBDOL_ERROR");
}

TEST_F(ScanCacheTest, NoScanIsKeptOfAFileChangedMomentsAgoOrOfASmallFile) {
    // One second is too fresh for a scan to be kept, while the ten seconds of SetUp are enough.
    now_ = ModifiedNanoseconds(MachineFile()) + kSecond;
    EXPECT_EQ(TraceLevel(), L"TBDOL_TRACE");
    EXPECT_TRUE(KeptScans().empty());

    WriteBytes(MachineFile(), "Windows Registry Editor Version 5.00\r\n\r\n"
                              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ToolBoxDebug]\r\n\"TraceLevel\"=\"TBDOL_NONE\"\r\n");
    // The clock is moved past the new modification time, so the file's size alone is left as the
    // reason to keep nothing.
    now_ = ModifiedNanoseconds(MachineFile()) + 10 * kSecond;
    EXPECT_EQ(TraceLevel(), L"TBDOL_NONE");
    EXPECT_TRUE(KeptScans().empty());
}

// Each case spoils the kept (and altered) scan one way; the run must then
// read the file itself.
TEST_F(ScanCacheTest, AScanThatMayNotStandForTheFileIsNotUsed) {
    const struct {
        const char* name;
        std::function<void(ScanCacheTest&)> spoil;
        bool needsRoot;
    } cases[] = {
        {"the file changed since",
         [](ScanCacheTest& test) {
             // Same size and bytes; only its times move on.
             WriteBytes(test.MachineFile(), ReadBytes(test.MachineFile()));
             // Keeps the file ten seconds old, so what differs from the kept scan is the file's
             // times and not its age.
             test.now_ = ModifiedNanoseconds(test.MachineFile()) + 10 * kSecond;
         },
         false},
        {"the folder is writable by others",
         [](ScanCacheTest& test) { fs::permissions(test.CacheFolder(), fs::perms::all); }, false},
        {"the scan is cut short",
         [](ScanCacheTest& test) {
             const fs::path scan = test.KeptScans()[0];
             fs::resize_file(scan, fs::file_size(scan) - 3);
         },
         false},
        {"another user owns the scan",
         [](ScanCacheTest& test) { ASSERT_EQ(::chown(test.KeptScans()[0].c_str(), 65534, 65534), 0); }, true},
    };
    for (const auto& spoilt : cases) {
        SCOPED_TRACE(spoilt.name);
        // Giving a file to another user needs root, so other runs skip this case.
        if (spoilt.needsRoot && ::geteuid() != 0) continue;
        // Each case starts without the folder an earlier one spoilt, and with the clock set for
        // the file as it now stands.
        fs::remove_all(CacheFolder());
        now_ = ModifiedNanoseconds(MachineFile()) + 10 * kSecond;
        ASSERT_EQ(TraceLevel(), L"TBDOL_TRACE");
        AlterKeptScan();
        spoilt.spoil(*this);
        EXPECT_EQ(TraceLevel(), L"TBDOL_TRACE");
    }
}

}  // namespace
}  // namespace wexal::platform

#endif
