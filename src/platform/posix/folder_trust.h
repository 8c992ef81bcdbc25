// The one rule by which the tool on Linux trusts a folder it writes into:
// the log's folders, the folder of a crash dump (and every folder on the way
// to it), and, run as root, the settings store's folder. A folder is trusted
// when it is a real folder, not a symbolic link, that belongs to this run's
// user or to root, and in which no other user can add, remove or rename an
// entry: no write bit for others, and a group write bit only for root's
// group (gid 0). The sticky bit does not count: it stops others removing an
// entry, not planting a link under a name the tool is about to use.
//
// Each user of the rule decides what an untrusted folder means for it: the
// log writes no file there, a dump replaces no file it does not own, and
// the store refuses the write.
#pragma once

#include <sys/stat.h>

#include "platform/log_storage.h"

namespace wexal::platform {

// The verdict on a folder from its lstat (or fstat) information.
FolderTrust JudgeFolder(const struct stat& info);

// The verdict on the folder at `path`, following a link at the path itself
// (the rule then judges where it leads); Missing when it cannot be read.
FolderTrust JudgeFolderAt(const char* path);

}  // namespace wexal::platform
