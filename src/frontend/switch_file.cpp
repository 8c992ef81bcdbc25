#include "frontend/switch_file.h"

#include "common/toolbox/toolboxdebug.h"
#include "platform/files.h"

namespace wexal::frontend {
namespace {

// The file's bytes one at a time, fetched a block at a time, with a look at
// the next byte (a CR is dropped only when an LF follows).
class ByteReader {
public:
    explicit ByteReader(platform::InputFile& file) : file_(file) {}

    // False at the end of the file, at the size limit or on a read error (failed()).
    bool Next(unsigned char* byte) {
        if (!Fill()) return false;
        *byte = buffer_[position_++];
        ++consumed_;
        return true;
    }
    bool PeekIs(unsigned char byte) { return Fill() && buffer_[position_] == byte; }
    bool failed() const { return failed_; }
    bool atLimit() const { return consumed_ >= kMaxSwitchFileBytes; }

private:
    bool Fill() {
        if (position_ < length_) return true;
        if (failed_ || ended_ || consumed_ >= kMaxSwitchFileBytes) return false;
        const size_t room = kMaxSwitchFileBytes - consumed_;
        const long n = file_.Read(buffer_, room < sizeof buffer_ ? room : sizeof buffer_);
        if (n <= 0) {
            (n < 0 ? failed_ : ended_) = true;
            return false;
        }
        position_ = 0;
        length_ = static_cast<size_t>(n);
        return true;
    }

    platform::InputFile& file_;
    unsigned char buffer_[4096];
    size_t position_ = 0;
    size_t length_ = 0;
    size_t consumed_ = 0;
    bool failed_ = false;
    bool ended_ = false;
};

}  // namespace

bool ReadSwitchTokens(platform::InputFile& file, std::vector<std::wstring>* tokens) {
    constexpr size_t kMaxTokenLength = 254;
    tokens->clear();
    ByteReader reader(file);
    // A token's bytes, read as text once whole: a character the locale
    // encodes in several bytes reads as that one character.
    std::string token;
    unsigned char byte = 0;
    while (reader.Next(&byte)) {
        if (byte == '\r' && reader.PeekIs('\n')) continue;  // CR LF reads as LF
        if (byte == ' ') {
            tokens->push_back(file.Text(token));
            token.clear();
            continue;
        }
        if (token.size() == kMaxTokenLength) {
            // The 255th character of a token: the token keeps 254 and reading ends.
            tokens->push_back(file.Text(token));
            return true;
        }
        token.push_back(static_cast<char>(byte));
    }
    if (reader.failed()) return false;
    if (reader.atLimit()) {
        TbdTrace(TBDCT_ALWAYS, TBDML_ERROR, L"Input file read as far as its first %u bytes only",
                 static_cast<uint32_t>(kMaxSwitchFileBytes));
    }
    tokens->push_back(file.Text(token));
    return true;
}

}  // namespace wexal::frontend
