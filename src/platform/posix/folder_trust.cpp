#include "platform/posix/folder_trust.h"

#include <unistd.h>

namespace wexal::platform {

FolderTrust JudgeFolder(const struct stat& info) {
    if (S_ISLNK(info.st_mode)) return FolderTrust::Link;
    if (!S_ISDIR(info.st_mode)) return FolderTrust::NotAFolder;
    if (info.st_uid != ::geteuid() && info.st_uid != 0) return FolderTrust::ForeignOwner;
    if ((info.st_mode & S_IWOTH) != 0) return FolderTrust::WritableByOthers;
    if ((info.st_mode & S_IWGRP) != 0 && info.st_gid != 0) return FolderTrust::WritableByOthers;
    return FolderTrust::Trusted;
}

FolderTrust JudgeFolderAt(const char* path) {
    struct stat info {};
    if (::stat(path, &info) != 0) return FolderTrust::Missing;
    return JudgeFolder(info);
}

}  // namespace wexal::platform
