// Reading a few keys of a large .reg file without parsing all of it: the
// logger reads some 150 values of two keys per run, and a 2 MB machine file
// must not cost it a whole parse. One pass over the file, in pieces, keeps
// only the sections that bear on one subtree; keys in that subtree are then
// read from those sections alone.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/settings_store/registry_text.h"
#include "platform/registry.h"

namespace wexal::platform {

struct RegistrySection {
    std::wstring path;       // normalized, without the root
    bool remove = false;     // a "[-...]" line
    bool namesRoot = false;  // the root itself, which a deletion leaves
    std::string body;        // the lines after the section line
};

// The sections, in file order, that name a key at or below the subtree's
// key, or one of that key's ancestors.
struct RegistrySubtree {
    std::wstring key;
    std::vector<RegistrySection> sections;
};

// The subtree a key is read through: its first two segments, so that a
// settings key and its per-program subkey share one pass.
std::wstring SubtreeKeyFor(const std::wstring& path);

class RegistrySubtreeScanner {
public:
    RegistrySubtreeScanner(RegistryRoot root, const std::wstring& subtreeKey);
    // The file's bytes, in order, in pieces of any size.
    void Feed(const char* data, size_t size);
    // False when the file does not begin as a .reg file of the root or holds
    // a section line that is not plainly one: the whole parse decides then.
    bool Finish(RegistrySubtree* subtree);

private:
    void EndSectionLine(std::string_view line);
    // Sections come in runs that begin alike (one vendor's keys after
    // another): a section line that begins as the last one ruled out did,
    // up to the byte that ruled it out, is ruled out too, at the cost of one
    // comparison. line: checked to end in ']', without its line end.
    bool RepeatsRuledOut(std::string_view line) const;
    // Whether such a line names neither a key at or below the subtree's key
    // nor one of its ancestors; nameStart is where its name begins, after
    // "[" or "[-".
    bool RulesOut(std::string_view line, size_t nameStart);
    void Append(const char* data, size_t size);

    std::string rootName_;
    std::wstring key_;
    std::string keyBytes_;  // the key in UTF-8, ASCII letters in lower case
    std::string ruledOut_;  // the last ruled-out line, up to the byte that ruled it out
    RegistrySubtree subtree_;
    bool failed_ = false;
    bool inPrologue_ = true;  // before the first section line: header and comments
    std::string prologue_;
    bool inSectionLine_ = false;
    std::string sectionLine_;
    std::string* body_ = nullptr;  // the kept section whose lines come now
    char previous_ = '\n';         // the byte before the piece being fed
};

// The key at path, which lies in the subtree, as the whole parse would find
// it: *present whether it exists. False when one of its lines is not a .reg line.
bool ReadSubtreeKey(const RegistrySubtree& subtree, const std::wstring& path, RegistryKeyEntry* entry,
                    bool* present);

}  // namespace wexal::platform
