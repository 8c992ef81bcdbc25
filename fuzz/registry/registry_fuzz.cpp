// Feeds arbitrary bytes to the .reg parser as either root's file. Whatever
// it accepts must survive the writer: parse -> write -> parse gives the same
// tree (names exactly, values byte for byte, comments in place) and the same
// text, or a hand-edited file would change meaning on its first rewrite.
// Reading a single key straight from the text must find what the whole
// parse found.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/posix/settings_store/registry_sections.h"
#include "platform/posix/settings_store/registry_text.h"

namespace {

using wexal::platform::RegistryKeyEntry;
using wexal::platform::RegistryRoot;
using wexal::platform::RegistryTree;

bool SameEntry(const RegistryKeyEntry& left, const RegistryKeyEntry& right) {
    if (left.comments != right.comments || left.values.size() != right.values.size() ||
        left.valueComments.size() != right.valueComments.size()) {
        return false;
    }
    for (auto a = left.values.begin(), b = right.values.begin(); a != left.values.end(); ++a, ++b) {
        if (a->first != b->first || a->second.type != b->second.type || a->second.data != b->second.data) return false;
    }
    for (auto a = left.valueComments.begin(), b = right.valueComments.begin(); a != left.valueComments.end();
         ++a, ++b) {
        if (a->first != b->first || a->second != b->second) return false;
    }
    return true;
}

// The keys that a written file must hold again. The root is written only
// when it holds something, so an empty one may come and go.
std::vector<const std::pair<const std::wstring, RegistryKeyEntry>*> KeysToKeep(const RegistryTree& tree) {
    std::vector<const std::pair<const std::wstring, RegistryKeyEntry>*> keys;
    for (const auto& key : tree.keys) {
        const bool emptyRoot = key.first.empty() && key.second.values.empty() && key.second.comments.empty() &&
                               key.second.valueComments.empty();
        if (!emptyRoot) keys.push_back(&key);
    }
    return keys;
}

bool SameTree(const RegistryTree& left, const RegistryTree& right) {
    if (left.leadingComments != right.leadingComments || left.trailingComments != right.trailingComments) {
        return false;
    }
    const auto a = KeysToKeep(left);
    const auto b = KeysToKeep(right);
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i]->first != b[i]->first || !SameEntry(a[i]->second, b[i]->second)) return false;
    }
    return true;
}

// Reading one key from its subtree's sections, the file fed in pieces of
// `piece` bytes, must agree with the whole file's parse.
void CheckKeyReadings(const std::string& text, RegistryRoot root, const RegistryTree& tree, size_t piece) {
    std::vector<std::wstring> paths = {L"", L"Software\\ToolBoxDebug", L"missing\\key"};
    for (const auto& [path, entry] : tree.keys) paths.push_back(path);
    for (const std::wstring& path : paths) {
        wexal::platform::RegistrySubtreeScanner scanner(root, wexal::platform::SubtreeKeyFor(path));
        for (size_t at = 0; at < text.size(); at += piece) scanner.Feed(text.data() + at, std::min(piece, text.size() - at));
        wexal::platform::RegistrySubtree subtree;
        RegistryKeyEntry read;
        bool present = false;
        // Where the sections cannot tell, the whole parse decides: nothing to compare.
        if (!scanner.Finish(&subtree) || !wexal::platform::ReadSubtreeKey(subtree, path, &read, &present)) continue;
        auto found = tree.keys.find(path);
        if (present != (found != tree.keys.end())) std::abort();
        if (!present) continue;
        RegistryKeyEntry expected = found->second;
        expected.comments.clear();
        expected.valueComments.clear();
        if (!SameEntry(read, expected)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const RegistryRoot root = (data[0] & 1) ? RegistryRoot::CurrentUser : RegistryRoot::LocalMachine;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    RegistryTree first;
    size_t badLine = 0;
    if (!ParseRegistryText(text, root, &first, &badLine)) return 0;
    CheckKeyReadings(text, root, first, 1 + (data[0] >> 1));
    const std::string written = WriteRegistryText(first, root);
    RegistryTree second;
    if (!ParseRegistryText(written, root, &second, &badLine)) std::abort();
    if (!SameTree(first, second)) std::abort();
    if (WriteRegistryText(second, root) != written) std::abort();
    return 0;
}
