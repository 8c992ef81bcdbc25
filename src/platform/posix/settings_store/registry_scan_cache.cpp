/*
 * Keeps the sections scanned from a large registry file as one binary file per store path and key,
 * and gives them back while the store file is still the same. Save writes a start mark, the file's
 * identity, path, key and sections, then an end mark; Load reads them in that same order, so the
 * two must change together. ScanWriter and ScanReader hold the byte layout for both. Failures stay
 * quiet: Load returns false and Save just keeps nothing, so a caller must always be able to scan
 * the store file itself.
 */
#include "platform/posix/settings_store/registry_scan_cache.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "platform/posix/descriptor_write.h"
#include "platform/posix/environment.h"
#include "platform/posix/settings_store/registry_file_write.h"

namespace wexal::platform {
namespace {

// Load compares this line first. A change to the layout below needs a new text here, or scans kept
// earlier would be read by the new rules.
constexpr char kMagic[] = "WEXAL registry scan 1\n";
constexpr char kEnd[] = "end\n";
// A file changed this recently is not kept: a second change within the same
// tick of the file system's clock would leave its times as they were.
constexpr long long kSettledNanoseconds = 2000000000LL;
// Far more than the settings subtrees of any real file hold.
constexpr off_t kLargestKeptScan = 16 * 1024 * 1024;

// The kept scan's bytes: fixed-size numbers in this machine's order (the
// cache never leaves it) and strings as their length, then their units.
class ScanWriter {
public:
    void Number(long long value) { bytes_.append(reinterpret_cast<const char*>(&value), sizeof value); }
    // The length goes first, so text may hold any byte, zeros included: "abc" takes 8 bytes of
    // length and 3 of text where long long has 8 bytes.
    void Bytes(const std::string& text) {
        Number(static_cast<long long>(text.size()));
        bytes_ += text;
    }
    void Wide(const std::wstring& text) {
        Number(static_cast<long long>(text.size()));
        bytes_.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    }
    void Raw(const char* text) { bytes_ += text; }
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// Reads what ScanWriter wrote, from bytes that must outlive it. Each read checks what is left
// before it moves at_, so at_ never passes the end and the subtractions below cannot wrap. After a
// false the position may lie behind a length already read, so the caller gives up instead of
// trying again.
class ScanReader {
public:
    explicit ScanReader(const std::string& bytes) : bytes_(bytes) {}
    bool Raw(const char* text) {
        const size_t length = std::strlen(text);
        if (bytes_.compare(at_, length, text) != 0) return false;
        at_ += length;
        return true;
    }
    bool Number(long long* value) {
        if (bytes_.size() - at_ < sizeof *value) return false;
        std::memcpy(value, bytes_.data() + at_, sizeof *value);
        at_ += sizeof *value;
        return true;
    }
    bool Bytes(std::string* text) {
        long long length = 0;
        if (!Number(&length) || length < 0 || static_cast<unsigned long long>(length) > bytes_.size() - at_) return false;
        text->assign(bytes_, at_, static_cast<size_t>(length));
        at_ += static_cast<size_t>(length);
        return true;
    }
    bool Wide(std::wstring* text) {
        long long length = 0;
        // Divided rather than multiplied, so a huge length cannot overflow into a small one: with
        // 4-byte units, 10 bytes left allow at most 2.
        if (!Number(&length) || length < 0 ||
            static_cast<unsigned long long>(length) > (bytes_.size() - at_) / sizeof(wchar_t)) {
            return false;
        }
        text->resize(static_cast<size_t>(length));
        // Copied, not read in place: after strings of odd length the units may not be aligned for
        // wchar_t.
        std::memcpy(text->data(), bytes_.data() + at_, text->size() * sizeof(wchar_t));
        at_ += text->size() * sizeof(wchar_t);
        return true;
    }
    bool AtEnd() const { return at_ == bytes_.size(); }

private:
    const std::string& bytes_;
    size_t at_ = 0;
};

void WriteIdentity(ScanWriter& out, const RegistryFileIdentity& file) {
    out.Number(static_cast<long long>(file.device));
    out.Number(static_cast<long long>(file.inode));
    out.Number(static_cast<long long>(file.size));
    out.Number(file.modified);
    out.Number(file.changed);
}

bool ReadIdentity(ScanReader& in, RegistryFileIdentity* file) {
    long long device = 0;
    long long inode = 0;
    long long size = 0;
    if (!in.Number(&device) || !in.Number(&inode) || !in.Number(&size) || !in.Number(&file->modified) ||
        !in.Number(&file->changed)) {
        return false;
    }
    file->device = static_cast<dev_t>(device);
    file->inode = static_cast<ino_t>(inode);
    file->size = static_cast<off_t>(size);
    return true;
}

// Only a folder or file of this user that no one else can write is trusted.
bool OwnAndPrivate(const struct stat& info) {
    return info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Returns a descriptor the caller closes, or -1. The checks run on the open descriptor and later
// calls work relative to it, so they reach the folder that was checked even if its path is
// replaced meanwhile.
int OpenTrustedFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !OwnAndPrivate(info)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool ReadWhole(int fd, off_t size, std::string* bytes) {
    bytes->resize(static_cast<size_t>(size));
    size_t done = 0;
    while (done < bytes->size()) {
        const ssize_t n = ::read(fd, bytes->data() + done, bytes->size() - done);
        if (n < 0 && errno == EINTR) continue;
        // Zero means the file ended before the size fstat gave; a shortened scan is refused.
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// FNV-1a: names the kept scan of one file and key; the file says which it is.
unsigned long long NameHash(const std::string& storePath, const std::wstring& key) {
    unsigned long long hash = 14695981039346656037ULL;
    auto mix = [&hash](const void* data, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            hash ^= static_cast<const unsigned char*>(data)[i];
            hash *= 1099511628211ULL;
        }
    };
    // The + 1 takes in the path's closing zero byte, which keeps path and key apart: "ab" with key
    // "c" is not mixed as "a" with "bc" would be.
    mix(storePath.data(), storePath.size() + 1);
    mix(key.data(), key.size() * sizeof(wchar_t));
    return hash;
}

}  // namespace

bool RegistryFileIdentity::operator==(const RegistryFileIdentity& other) const {
    return device == other.device && inode == other.inode && size == other.size && modified == other.modified &&
           changed == other.changed;
}

RegistryScanCache::RegistryScanCache(std::string folder, std::function<long long()> nowNanoseconds)
    : folder_(std::move(folder)), now_(std::move(nowNanoseconds)) {}

// Gives a bare file name, not a full path: callers pass it to openat and renameat with the
// folder's descriptor. The name takes 30 characters, well within the buffer.
std::string RegistryScanCache::PathFor(const std::string& storePath, const std::wstring& key) const {
    char name[64];
    std::snprintf(name, sizeof name, "registry-%016llx.scan", NameHash(storePath, key));
    return name;
}

bool RegistryScanCache::Load(const std::string& storePath, const RegistryFileIdentity& file, const std::wstring& key,
                             RegistrySubtree* subtree) const {
    if (folder_.empty() || file.size < kSmallestKeptFile) return false;
    const int folder = OpenTrustedFolder(folder_);
    if (folder < 0) return false;
    // O_NONBLOCK keeps the open from waiting on a named pipe put under this name; S_ISREG below
    // then refuses it.
    const int fd = ::openat(folder, PathFor(storePath, key).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    ::close(folder);
    if (fd < 0) return false;
    struct stat info {};
    std::string bytes;
    // The order matters: type, owner and size are checked before ReadWhole makes room for st_size
    // bytes.
    const bool read = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && OwnAndPrivate(info) &&
                      info.st_size <= kLargestKeptScan && ReadWhole(fd, info.st_size, &bytes);
    ::close(fd);
    if (!read) return false;

    ScanReader in(bytes);
    RegistryFileIdentity kept;
    std::string keptPath;
    RegistrySubtree loaded;
    long long count = 0;
    // Path and key are compared in full because two pairs may share one hash and so one file name.
    if (!in.Raw(kMagic) || !ReadIdentity(in, &kept) || !(kept == file) || !in.Bytes(&keptPath) ||
        keptPath != storePath || !in.Wide(&loaded.key) || loaded.key != key || !in.Number(&count) || count < 0) {
        return false;
    }
    // Nothing is reserved from count, so a wrong, huge one costs no memory: the first read past
    // the end returns false.
    for (long long i = 0; i < count; ++i) {
        RegistrySection section;
        long long flags = 0;
        if (!in.Number(&flags) || !in.Wide(&section.path) || !in.Bytes(&section.body)) return false;
        section.remove = (flags & 1) != 0;
        section.namesRoot = (flags & 2) != 0;
        loaded.sections.push_back(std::move(section));
    }
    // Sections go to the caller only after the end mark closes the bytes exactly; until then
    // *subtree is untouched.
    if (!in.Raw(kEnd) || !in.AtEnd()) return false;
    *subtree = std::move(loaded);
    return true;
}

void RegistryScanCache::Save(const std::string& storePath, const RegistryFileIdentity& file,
                             const RegistrySubtree& subtree) const {
    if (folder_.empty() || file.size < kSmallestKeptFile) return;
    const long long now = now_();
    // A file changed 1.5 s ago gives 1500000000, below the limit, and is not kept. A time ahead of
    // the clock gives a negative difference and is not kept either.
    if (now - file.modified < kSettledNanoseconds || now - file.changed < kSettledNanoseconds) return;

    ScanWriter out;
    out.Raw(kMagic);
    WriteIdentity(out, file);
    out.Bytes(storePath);
    out.Wide(subtree.key);
    out.Number(static_cast<long long>(subtree.sections.size()));
    for (const RegistrySection& section : subtree.sections) {
        // Bit 0 is remove and bit 1 namesRoot, as Load takes them apart: a section with both is
        // written as 3.
        out.Number((section.remove ? 1 : 0) | (section.namesRoot ? 2 : 0));
        out.Wide(section.path);
        out.Bytes(section.body);
    }
    out.Raw(kEnd);
    // Load refuses anything larger, so writing it would be wasted.
    if (static_cast<off_t>(out.bytes().size()) > kLargestKeptScan) return;

    // Each folder made is for this user alone; a failure shows when the folder is opened.
    MakeStoreFolders(folder_, 0700);
    const int folder = OpenTrustedFolder(folder_);
    if (folder < 0) return;
    // Written aside and renamed into place: a reader sees a whole scan or none.
    const std::string name = PathFor(storePath, subtree.key);
    // The random suffix keeps writers apart; should two still meet, O_EXCL fails the second, which
    // then keeps nothing.
    const std::string temporary = name + ".tmp." + std::to_string(std::random_device{}());
    const int fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        const bool written = WriteAllBytes(fd, out.bytes().data(), out.bytes().size());
        // close comes first so that it runs even after a failed write, and its own failure also
        // stops the rename. In each failed case the temporary is removed below.
        if (::close(fd) == 0 && written && ::renameat(folder, temporary.c_str(), folder, name.c_str()) == 0) {
            ::close(folder);
            return;
        }
        ::unlinkat(folder, temporary.c_str(), 0);
    }
    ::close(folder);
}

std::string DefaultRegistryCacheFolder() {
    std::string base = ReadEnvironment("XDG_CACHE_HOME").value_or(std::string());
    // A relative folder would depend on where the process was started, so it counts as unset. With
    // no home either, the empty result turns Load and Save off.
    if (base.empty() || base[0] != '/') {
        const std::string home = HomeFolder(::geteuid());
        if (home.empty()) return std::string();
        base = home + "/.cache";
    }
    return base + "/wexal";
}

}  // namespace wexal::platform
