#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "platform/dump_files.h"
#include "platform/posix/descriptor_output_file.h"
#include "platform/posix/folder_trust.h"
#include "platform/posix/own_output_file.h"
#include "platform/posix/posix_text.h"

namespace wexal::platform {
namespace {

// Whether a user other than this run's (root aside) could add, remove or
// replace entries: a folder the one folder rule does not trust.
bool SharedFolder(const std::string& folder) {
    return JudgeFolderAt(folder.empty() ? "." : folder.c_str()) != FolderTrust::Trusted;
}

// False when a folder on the way is a symbolic link that sits in a folder
// another user may write and belongs to neither this run's user nor root:
// such a link may have been planted to send the dump somewhere else.
bool FoldersOnTheWayAreTrusted(const std::string& path) {
    size_t end = path.find('/', 1);
    while (end != std::string::npos) {
        const std::string prefix = path.substr(0, end);
        struct stat link {};
        if (!prefix.empty() && ::lstat(prefix.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
            link.st_uid != ::geteuid() && link.st_uid != 0) {
            const size_t parentEnd = prefix.find_last_of('/');
            const std::string parent = parentEnd == std::string::npos ? "." : prefix.substr(0, parentEnd);
            if (SharedFolder(parent.empty() ? "/" : parent)) return false;
        }
        end = path.find('/', end + 1);
    }
    return true;
}

// A dump whose bytes did not all reach the disk is no dump: the file goes
// again, unless something else stands at its name by now.
class CompleteOrRemovedFile : public OutputFile {
public:
    CompleteOrRemovedFile(std::unique_ptr<DescriptorOutputFile> file, std::string path, const struct stat& identity)
        : file_(std::move(file)), path_(std::move(path)), device_(identity.st_dev), inode_(identity.st_ino) {}
    ~CompleteOrRemovedFile() override { Close(); }
    bool Write(const void* bytes, size_t count) override {
        if (!file_->Write(bytes, count)) failed_ = true;
        return !failed_;
    }
    bool Close() override {
        if (closed_) return complete_;
        closed_ = true;
        complete_ = file_->Close() && !failed_;
        struct stat now {};
        if (!complete_ && ::lstat(path_.c_str(), &now) == 0 && now.st_dev == device_ && now.st_ino == inode_) {
            ::unlink(path_.c_str());
        }
        return complete_;
    }

private:
    std::unique_ptr<DescriptorOutputFile> file_;
    std::string path_;
    dev_t device_;
    ino_t inode_;
    bool failed_ = false;
    bool closed_ = false;
    bool complete_ = false;
};

}  // namespace

std::unique_ptr<DescriptorOutputFile> CreateOwnOutputFile(const std::string& native, struct stat* identity) {
    if (!FoldersOnTheWayAreTrusted(native)) return nullptr;
    // O_NONBLOCK: a FIFO planted at the name fails at once instead of
    // holding the run until someone reads it.
    const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    struct stat info {};
    const size_t slash = native.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : native.substr(0, slash));
    // In a folder others may write, an existing name could be a hard link
    // to someone's file, or a file its owner reads: neither is replaced.
    const bool usable = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                        (!(info.st_nlink > 1 || info.st_uid != ::geteuid()) || !SharedFolder(folder)) &&
                        ::ftruncate(fd, 0) == 0 && ::fcntl(fd, F_SETFL, 0) == 0;
    if (!usable) {
        ::close(fd);
        return nullptr;
    }
    if (identity != nullptr) *identity = info;
    return std::make_unique<DescriptorOutputFile>(fd);
}

std::unique_ptr<OutputFile> SystemDumpFiles::CreateDumpFile(const std::wstring& path) {
    const std::string native = ToNativePath(path);
    struct stat identity {};
    std::unique_ptr<DescriptorOutputFile> file = CreateOwnOutputFile(native, &identity);
    if (!file) return nullptr;
    return std::make_unique<CompleteOrRemovedFile>(std::move(file), native, identity);
}

}  // namespace wexal::platform
