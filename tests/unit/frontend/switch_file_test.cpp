#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fakes/fake_files.h"
#include "frontend/switch_file.h"

namespace wexal::frontend {
namespace {

using Tokens = std::vector<std::wstring>;
using fakes::FakeFiles;

// Reads the bytes handed over `chunk` at a time, so that a CR LF pair and a
// token can straddle two reads.
Tokens Read(const std::string& bytes, size_t chunk = 4096) {
    FakeFiles::StringInputFile file(bytes, chunk);
    Tokens tokens;
    EXPECT_TRUE(ReadSwitchTokens(file, &tokens));
    return tokens;
}

// A source that never ends (a FIFO, /dev/zero), counting what it handed out.
class EndlessFile : public platform::InputFile {
public:
    explicit EndlessFile(std::string pattern) : pattern_(std::move(pattern)) {}
    long Read(void* buffer, size_t capacity) override {
        char* out = static_cast<char*>(buffer);
        for (size_t i = 0; i < capacity; ++i) out[i] = pattern_[(handedOut_ + i) % pattern_.size()];
        handedOut_ += capacity;
        return static_cast<long>(capacity);
    }
    size_t handedOut() const { return handedOut_; }

private:
    std::string pattern_;
    size_t handedOut_ = 0;
};

TEST(SwitchFile, SplitsBytesIntoTokens) {
    struct Case {
        std::string bytes;
        Tokens tokens;
    };
    const Case cases[] = {
        {"-im -ic", {L"-im", L"-ic"}},
        {"", {L""}},                                 // an empty file is one empty token
        {"-rs  10", {L"-rs", L"", L"10"}},           // two spaces make an empty token
        {"-im ", {L"-im", L""}},                     // a final space leaves an empty last token
        {"-ic\r\n", {L"-ic\n"}},                     // CR LF reads as LF, part of the token
        {"-ic\r -im\r", {L"-ic\r", L"-im\r"}},       // a CR on its own stays
        {"-a\tb -c", {L"-a\tb", L"-c"}},             // only the space separates
        {std::string("-o: \xE9t\xE9"), {L"-o:", L"\u00e9t\u00e9"}},  // bytes map to codes 0-255
        {std::string("-o: a\0b", 7), {L"-o:", std::wstring(L"a\0b", 3)}},
    };
    for (const Case& c : cases) {
        for (size_t chunk : {size_t{1}, size_t{2}, size_t{4096}}) EXPECT_EQ(Read(c.bytes, chunk), c.tokens) << chunk;
    }
}

TEST(SwitchFile, TokenIsCutAt254CharactersAndReadingEnds) {
    const std::string exact(254, 'a');
    EXPECT_EQ(Read("-o: " + exact + " -xml"), (Tokens{L"-o:", std::wstring(254, L'a'), L"-xml"}));
    const std::string tooLong(300, 'b');
    EXPECT_EQ(Read("-o: " + tooLong + " -xml", 7), (Tokens{L"-o:", std::wstring(254, L'b')}));
}

TEST(SwitchFile, EndlessSourceIsReadOnlyAsFarAsTheRulesGo) {
    // Zero bytes hold no space: the first token ends reading at its 255th byte.
    EndlessFile zeros(std::string(1, '\0'));
    Tokens tokens;
    ASSERT_TRUE(ReadSwitchTokens(zeros, &tokens));
    EXPECT_EQ(tokens, (Tokens{std::wstring(254, L'\0')}));
    EXPECT_LE(zeros.handedOut(), 4096u);

    // Switches without end: reading stops at the size limit as at an end of file.
    EndlessFile switches("-ts ");
    ASSERT_TRUE(ReadSwitchTokens(switches, &tokens));
    EXPECT_EQ(switches.handedOut(), kMaxSwitchFileBytes);
    EXPECT_EQ(tokens.size(), kMaxSwitchFileBytes / 4 + 1);
    EXPECT_EQ(tokens.front(), L"-ts");
    EXPECT_EQ(tokens.back(), L"");
}

TEST(SwitchFile, ReadErrorFailsTheRead) {
    FakeFiles::StringInputFile failing("-im -ic -conf", 4, 6);
    Tokens tokens;
    EXPECT_FALSE(ReadSwitchTokens(failing, &tokens));
}

}  // namespace
}  // namespace wexal::frontend
