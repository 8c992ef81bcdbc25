// The reader on real firmware tables from five machines, checked against
// what dmidecode prints for the same fields: the recorded output beside
// each dump and, where dmidecode is installed, a live run on the dump.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "fakes/fake_firmware_table.h"
#include "smbios/raw_smbios.h"
#include "smbios/vel_smbios.h"
#include "smbios_test_support.h"

namespace wexal::smbios {
namespace {

using testing::QuestionFn;

const std::string kDataDir = std::string(WEXAL_SHARED_DATA_DIR) + "/smbios/";
const char* const kMachines[] = {"lenovo-thinkpad-t440s", "dell-xps13-9365", "beelink-eq12", "dell-poweredge-r630",
                                 "microsoft-hyperv-vm"};

bool ReadFile(const std::string& path, std::string* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// "dmidecode --dump-bin" layout: the entry point, and the table at the
// address it names inside the same file.
bool RawFromDump(const std::string& dump, std::vector<uint8_t>* raw) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(dump.data());
    EntryPoint ep;
    // The address is checked first because the subtraction below is unsigned and would wrap if it
    // lay past the end.
    if (!ParseEntryPoint(bytes, dump.size(), &ep) || ep.tableAddress > dump.size()) return false;
    const size_t available = dump.size() - static_cast<size_t>(ep.tableAddress);
    // Limits the length to what the file holds, so a cut-off dump gives a shorter table, not a
    // read past the buffer.
    const size_t length = std::min<size_t>(ep.tableLength, available);
    *raw = MakeRawSmbiosData(ep.version, bytes + ep.tableAddress, length);
    return true;
}

// Blocks "== keyword (exit N)" followed by the lines dmidecode printed.
std::map<std::string, std::vector<std::string>> ParseRecorded(const std::string& text) {
    std::map<std::string, std::vector<std::string>> blocks;
    // Points into the map; std::map does not move its elements on insertion, so the pointer stays
    // valid as blocks are added.
    std::vector<std::string>* current = nullptr;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (line.rfind("== ", 0) == 0) {
            // For "== bios-vendor (exit 0)" the next space is at 14, so the 11 characters from 3
            // are the keyword. The block exists from here on, even if no line follows, which lets
            // a test tell an empty answer from an unrecorded one.
            current = &blocks[line.substr(3, line.find(' ', 3) - 3)];
        } else if (current != nullptr && line.rfind("#", 0) != 0) {
            current->push_back(line);
        }
    }
    return blocks;
}

// The names dmidecode gives the enclosure types (its lock bit masked off).
std::string ChassisName(unsigned type) {
    static const char* const names[] = {
        "Other", "Unknown", "Desktop", "Low Profile Desktop", "Pizza Box", "Mini Tower", "Tower", "Portable",
        "Laptop", "Notebook", "Hand Held", "Docking Station", "All In One", "Sub Notebook", "Space-saving",
        "Lunch Box", "Main Server Chassis", "Expansion Chassis", "Sub Chassis", "Bus Expansion Chassis",
        "Peripheral Chassis", "RAID Chassis", "Rack Mount Chassis", "Sealed-case PC", "Multi-system",
        "CompactPCI", "AdvancedTCA", "Blade", "Blade Enclosing", "Tablet", "Convertible", "Detachable",
        "IoT Gateway", "Embedded PC", "Mini PC", "Stick PC"};
    // 0x8A becomes 10, which is Notebook at index 9. Zero must not reach the array, as type - 1
    // would wrap.
    type &= 0x7F;
    if (type >= 1 && type <= std::size(names)) return names[type - 1];
    return "<unknown enclosure type>";
}

std::string Narrow(const std::wstring& wide) {
    std::string out;
    for (wchar_t c : wide) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

bool Ask(CVelSmbios& reader, QuestionFn question, std::wstring* text) {
    const auto answer = testing::AskBoth(reader, question);
    if (answer) *text = *answer;
    return answer.has_value();
}

struct Keyword {
    const char* name;
    QuestionFn question;
};
// Each name serves both as the key in the recorded output and as the argument of dmidecode -s, so
// it must be spelled as dmidecode spells it. The BIOS release is not among them; it is compared
// with the full decode.
const Keyword kKeywords[] = {
    {"system-manufacturer", &CVelSmbios::GetSystemManufacturer},
    {"system-product-name", &CVelSmbios::GetSystemProductName},
    {"system-family", &CVelSmbios::GetSystemFamily},
    {"system-sku-number", &CVelSmbios::GetSystemSkuNumber},
    {"bios-vendor", &CVelSmbios::GetBiosVendor},
    {"bios-version", &CVelSmbios::GetBiosVersion},
    {"baseboard-manufacturer", &CVelSmbios::GetBaseboardManufacturer},
    {"baseboard-product-name", &CVelSmbios::GetBaseboardProduct},
    {"chassis-type", &CVelSmbios::GetEnclosureType},
};

// What dmidecode would print for the reader's answer: nothing or "Not
// Specified" for a field that is absent, the chassis type by its name.
std::vector<std::string> AsDmidecodePrints(const Keyword& keyword, bool answered, const std::wstring& text) {
    if (!answered) return {};
    // The reader gives the type in hex, so it is parsed with base 16: a is 10, Notebook.
    if (keyword.question == &CVelSmbios::GetEnclosureType) return {ChassisName(std::stoul(text, nullptr, 16))};
    return {Narrow(text)};
}

// Brings a field without a string to the same empty list that an unanswered question yields. The
// text is dropped only if it is the single line.
std::vector<std::string> WithoutNotSpecified(std::vector<std::string> lines) {
    if (lines.size() == 1 && lines[0] == "Not Specified") lines.clear();
    return lines;
}

// The parameter is a machine name. Firmware and trace are declared before the reader because it is
// constructed from them.
class RealTable : public ::testing::TestWithParam<const char*> {
protected:
    // A skip or fatal failure here keeps the test body from running, so the tests may rely on an
    // initialised reader. A missing dump skips; a dump without a usable entry point fails.
    void SetUp() override {
        std::string dump;
        if (!ReadFile(DumpPath(), &dump)) GTEST_SKIP() << "shared SMBIOS data not present";
        ASSERT_TRUE(RawFromDump(dump, &firmware.raw)) << DumpPath();
        ASSERT_TRUE(reader.Init());
    }
    std::string DumpPath() const { return kDataDir + GetParam() + ".bin"; }
    fakes::FakeFirmwareTable firmware;
    testing::TraceRecorder trace;
    CVelSmbios reader{firmware, trace};
};

TEST_P(RealTable, AgreesWithRecordedDmidecodeOutput) {
    std::string recorded;
    // With the dump present its recording must be too, so this fails where SetUp would skip.
    ASSERT_TRUE(ReadFile(DumpPath() + ".dmidecode.txt", &recorded));
    const auto blocks = ParseRecorded(recorded);
    for (const Keyword& keyword : kKeywords) {
        SCOPED_TRACE(keyword.name);
        // Guards the at() below, which throws on a key that is not there.
        ASSERT_EQ(blocks.count(keyword.name), 1u);
        std::wstring text;
        const bool answered = Ask(reader, keyword.question, &text);
        EXPECT_EQ(AsDmidecodePrints(keyword, answered, text), WithoutNotSpecified(blocks.at(keyword.name)));
    }
}

// dmidecode prints "BIOS Revision: major.minor" only when the structure has
// the two bytes and they are not 0xFF ("not supported").
TEST_P(RealTable, BiosReleaseAgreesWithTheFullDecode) {
    std::string full;
    ASSERT_TRUE(ReadFile(DumpPath() + ".dmidecode-full.txt", &full));
    std::wstring major, minor;
    const bool hasMajor = Ask(reader, &CVelSmbios::GetBiosMajorRelease, &major);
    const bool hasMinor = Ask(reader, &CVelSmbios::GetBiosMinorRelease, &minor);
    const size_t at = full.find("\tBIOS Revision: ");
    if (at == std::string::npos) {
        // Without that line the reader may have no answer or report 255. The next check wants the
        // two numbers to be present together or absent together.
        EXPECT_TRUE(!hasMajor || major == L"255") << Narrow(major);
        EXPECT_EQ(hasMajor, hasMinor);
        return;
    }
    // The marker is 16 characters with its tab, so the rest of the line is the release: 2.25 must
    // equal the two answers joined by a dot.
    const std::string revision = full.substr(at + 16, full.find('\n', at) - at - 16);
    ASSERT_TRUE(hasMajor && hasMinor);
    EXPECT_EQ(Narrow(major) + "." + Narrow(minor), revision);
}

#if defined(_WIN32)
TEST_P(RealTable, AgreesWithLiveDmidecode) { GTEST_SKIP() << "dmidecode runs on Linux only"; }
#else
// Returns false, leaving lines as they were, if the command cannot start or exits non-zero.
bool RunDmidecode(const std::string& dump, const char* keyword, std::vector<std::string>* lines) {
    const std::string command = "dmidecode --from-dump '" + dump + "' -s " + keyword + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    std::string output;
    char chunk[512];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, n);
    // pclose waits for the command and gives its exit status, so it comes after the output has
    // been read to its end.
    const int status = pclose(pipe);
    if (status != 0) return false;
    lines->clear();
    size_t pos = 0;
    while (pos < output.size()) {
        size_t end = output.find('\n', pos);
        if (end == std::string::npos) end = output.size();
        lines->push_back(output.substr(pos, end - pos));
        pos = end + 1;
    }
    return true;
}

TEST_P(RealTable, AgreesWithLiveDmidecode) {
    std::vector<std::string> probe;
    // The shell lookup alone is not enough: a trial run shows that dmidecode also works on this
    // dump. After that, a failing run is an error, not a reason to skip.
    if (std::system("command -v dmidecode >/dev/null 2>&1") != 0 ||
        !RunDmidecode(DumpPath(), "system-manufacturer", &probe)) {
        GTEST_SKIP() << "dmidecode is not installed";
    }
    for (const Keyword& keyword : kKeywords) {
        SCOPED_TRACE(keyword.name);
        std::vector<std::string> lines;
        ASSERT_TRUE(RunDmidecode(DumpPath(), keyword.name, &lines));
        std::wstring text;
        const bool answered = Ask(reader, keyword.question, &text);
        EXPECT_EQ(AsDmidecodePrints(keyword, answered, text), WithoutNotSpecified(lines));
    }
}
#endif

INSTANTIATE_TEST_SUITE_P(Machines, RealTable, ::testing::ValuesIn(kMachines),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             // Test names may hold letters, digits and underscores, so the dashes
                             // are replaced.
                             for (char& c : name) if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
}  // namespace wexal::smbios
