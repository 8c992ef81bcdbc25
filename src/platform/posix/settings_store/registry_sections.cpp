#include "platform/posix/settings_store/registry_sections.h"

#include <cstring>
#include <string_view>

namespace wexal::platform {
namespace {

// Where a section's key stands to the key being read.
enum class KeyRelation { Unrelated, Same, Below, Above };

KeyRelation RelationOfPaths(const std::wstring& section, const std::wstring& target) {
    RegistryPathLess less;
    if (!less(section, target) && !less(target, section)) return KeyRelation::Same;
    if (RegistryTree::IsBelow(section, target)) return KeyRelation::Below;
    if (RegistryTree::IsBelow(target, section)) return KeyRelation::Above;
    return KeyRelation::Unrelated;
}

bool IsAscii(char byte) { return static_cast<unsigned char>(byte) < 0x80; }
char FoldAscii(char byte) { return (byte >= 'A' && byte <= 'Z') ? static_cast<char>(byte + 32) : byte; }

// The relation of a section name's path (the bytes after the root name) to
// the normalized target (targetBytes: it in UTF-8, ASCII letters in lower
// case), compared byte by byte while both are ASCII: most sections of a
// large file differ within a few bytes, and this decides them without
// decoding. Anything else takes the exact, decoded comparison. *differsAt
// is where an ordinary character that differs from the target's decided
// "unrelated" (the path's bytes up to it alone decide that); npos when
// anything else decided.
KeyRelation RelationOf(std::string_view path, const std::wstring& target, const std::string& targetBytes,
                       size_t* differsAt) {
    *differsAt = std::string_view::npos;
    size_t i = 0;
    while (i < path.size() && path[i] == '\\') ++i;
    size_t j = 0;
    for (;;) {
        // The common case first: equal ordinary characters.
        while (i < path.size() && j < targetBytes.size() && path[i] != '\\' && IsAscii(path[i]) &&
               FoldAscii(path[i]) == targetBytes[j]) {
            ++i;
            ++j;
        }
        size_t rest = i;
        while (rest < path.size() && path[rest] == '\\') ++rest;
        if (rest == path.size()) {
            if (j == targetBytes.size()) return KeyRelation::Same;
            return (j == 0 || targetBytes[j] == '\\') ? KeyRelation::Above : KeyRelation::Unrelated;
        }
        if (j == targetBytes.size()) return (j == 0 || path[i] == '\\') ? KeyRelation::Below : KeyRelation::Unrelated;
        const char a = path[i];
        const char b = targetBytes[j];
        if (!IsAscii(a) || !IsAscii(b)) break;
        if (a != '\\' && b != '\\') {
            *differsAt = i;
            return KeyRelation::Unrelated;
        }
        if (a != b) return KeyRelation::Unrelated;
        // One separator in the target stands for any run of them in the section name.
        i = rest;
        ++j;
    }
    return RelationOfPaths(NormalizeRegistryPath(DecodeUtf8(std::string(path))), target);
}

// The text before the first section line: the header, with blank lines and
// comments around it.
bool IsPrologue(const std::string& text) {
    RegistryTree ignored;
    size_t badLine = 0;
    const size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    return text.find_first_not_of(" \t\r\n", start) != std::string::npos &&
           ParseRegistryText(text, RegistryRoot::LocalMachine, &ignored, &badLine);
}

}  // namespace

std::wstring SubtreeKeyFor(const std::wstring& path) {
    const std::wstring normalized = NormalizeRegistryPath(path);
    const size_t first = normalized.find(L'\\');
    if (first == std::wstring::npos) return normalized;
    const size_t second = normalized.find(L'\\', first + 1);
    return second == std::wstring::npos ? normalized : normalized.substr(0, second);
}

RegistrySubtreeScanner::RegistrySubtreeScanner(RegistryRoot root, const std::wstring& subtreeKey)
    : rootName_(EncodeUtf8(RegistryRootName(root))), key_(NormalizeRegistryPath(subtreeKey)),
      keyBytes_(EncodeUtf8(key_)) {
    // RelationOf folds both sides; folded once here, the key's bytes cost it less.
    for (char& byte : keyBytes_) byte = FoldAscii(byte);
    subtree_.key = key_;
}

void RegistrySubtreeScanner::Append(const char* data, size_t size) {
    if (inPrologue_) {
        prologue_.append(data, size);
    } else if (body_) {
        body_->append(data, size);
    }
}

void RegistrySubtreeScanner::Feed(const char* data, size_t size) {
    size_t at = 0;
    while (at < size && !failed_) {
        if (inSectionLine_) {
            const void* lineEnd = std::memchr(data + at, '\n', size - at);
            const size_t end = lineEnd ? static_cast<size_t>(static_cast<const char*>(lineEnd) - data) : size;
            if (!lineEnd) {
                sectionLine_.append(data + at, end - at);
                break;
            }
            // Most section lines lie within one piece and are read where they are.
            if (sectionLine_.empty()) {
                EndSectionLine(std::string_view(data + at, end - at));
            } else {
                sectionLine_.append(data + at, end - at);
                EndSectionLine(sectionLine_);
            }
            at = end + 1;
            continue;
        }
        // The next '[' that begins a line begins the next section.
        size_t next = size;
        for (size_t from = at; from < size;) {
            const void* bracket = std::memchr(data + from, '[', size - from);
            if (!bracket) break;
            const size_t found = static_cast<size_t>(static_cast<const char*>(bracket) - data);
            if ((found == 0 ? previous_ : data[found - 1]) == '\n') {
                next = found;
                break;
            }
            from = found + 1;
        }
        Append(data + at, next - at);
        if (next == size) break;
        if (inPrologue_ && !IsPrologue(prologue_)) failed_ = true;
        inPrologue_ = false;
        inSectionLine_ = true;
        sectionLine_.clear();
        body_ = nullptr;
        at = next;
    }
    if (size > 0) previous_ = data[size - 1];
}

bool RegistrySubtreeScanner::RepeatsRuledOut(std::string_view line) const {
    // Its ']' comes after the byte that ruled the last one out.
    return !ruledOut_.empty() && line.size() > ruledOut_.size() &&
           std::memcmp(line.data(), ruledOut_.data(), ruledOut_.size()) == 0;
}

void RegistrySubtreeScanner::EndSectionLine(std::string_view line) {
    inSectionLine_ = false;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const bool remove = line.size() > 1 && line[1] == '-';
    const size_t nameStart = remove ? 2 : 1;
    // A wrapped section line is the whole parse's to judge: joined, it may
    // name any key.
    if (line.size() <= nameStart || line.back() != ']') {
        failed_ = true;
        return;
    }
    if (RepeatsRuledOut(line) || RulesOut(line, nameStart)) return;
    const std::string_view name = line.substr(nameStart, line.size() - nameStart - 1);
    const bool namesRootAlone = name == rootName_;
    if (name.find('\0') != std::string_view::npos) {
        failed_ = true;
        return;
    }
    RegistrySection section;
    section.remove = remove;
    if (!namesRootAlone) section.path = NormalizeRegistryPath(DecodeUtf8(std::string(name.substr(rootName_.size() + 1))));
    section.namesRoot = section.path.empty();
    subtree_.sections.push_back(std::move(section));
    if (!remove) body_ = &subtree_.sections.back().body;
}

bool RegistrySubtreeScanner::RulesOut(std::string_view line, size_t nameStart) {
    const std::string_view name = line.substr(nameStart, line.size() - nameStart - 1);
    if (name == rootName_) return false;
    const size_t root = rootName_.size();
    if (name.size() <= root || name[root] != '\\' || name.compare(0, root, rootName_) != 0) return true;
    // Decided on the raw bytes: nearly every section of a large file is
    // unrelated, and most differ from the key within a few bytes.
    const std::string_view path = name.substr(root + 1);
    size_t differsAt = std::string_view::npos;
    if (RelationOf(path, key_, keyBytes_, &differsAt) != KeyRelation::Unrelated) return false;
    if (differsAt != std::string_view::npos) {
        ruledOut_.assign(line.data(), static_cast<size_t>(path.data() - line.data()) + differsAt + 1);
    }
    return true;
}

bool RegistrySubtreeScanner::Finish(RegistrySubtree* subtree) {
    if (inSectionLine_) EndSectionLine(sectionLine_);
    // A file without sections is its prologue alone.
    if (inPrologue_) {
        RegistryTree ignored;
        size_t badLine = 0;
        failed_ = failed_ || !ParseRegistryText(prologue_, RegistryRoot::LocalMachine, &ignored, &badLine);
    }
    if (failed_) return false;
    *subtree = std::move(subtree_);
    return true;
}

bool ReadSubtreeKey(const RegistrySubtree& subtree, const std::wstring& path, RegistryKeyEntry* entry,
                    bool* present) {
    const std::wstring target = NormalizeRegistryPath(path);
    *entry = RegistryKeyEntry();
    *present = false;  // even the root exists only once a section names a key
    for (const RegistrySection& section : subtree.sections) {
        const KeyRelation relation = RelationOfPaths(section.path, target);
        if (section.remove) {
            // As in the whole parse: deleting the root itself changes nothing.
            if (!section.namesRoot && (relation == KeyRelation::Same || relation == KeyRelation::Above)) {
                *entry = RegistryKeyEntry();
                *present = false;
            }
            continue;
        }
        if (relation == KeyRelation::Same || relation == KeyRelation::Below) *present = true;
        if (relation == KeyRelation::Same && !ParseSectionBody(section.body, entry)) return false;
    }
    entry->valueComments.clear();
    return true;
}

}  // namespace wexal::platform
