// Feeds arbitrary bytes to the .reg parser as either root's file. Whatever
// it accepts must survive the writer: parse -> write -> parse gives the same
// tree (names exactly, values byte for byte, comments in place) and the same
// text, or a hand-edited file would change meaning on its first rewrite.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/posix/registry_text.h"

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

bool SameTree(const RegistryTree& left, const RegistryTree& right) {
    if (left.leadingComments != right.leadingComments || left.trailingComments != right.trailingComments ||
        left.keys.size() != right.keys.size()) {
        return false;
    }
    for (auto a = left.keys.begin(), b = right.keys.begin(); a != left.keys.end(); ++a, ++b) {
        // The root is written only when it holds something, so an empty one may come and go.
        if (a->first != b->first || !SameEntry(a->second, b->second)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const RegistryRoot root = (data[0] & 1) ? RegistryRoot::CurrentUser : RegistryRoot::LocalMachine;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    RegistryTree first;
    size_t badLine = 0;
    if (!ParseRegistryText(text, root, &first, &badLine)) return 0;
    const std::string written = WriteRegistryText(first, root);
    RegistryTree second;
    if (!ParseRegistryText(written, root, &second, &badLine)) std::abort();
    if (!SameTree(first, second)) std::abort();
    if (WriteRegistryText(second, root) != written) std::abort();
    return 0;
}
