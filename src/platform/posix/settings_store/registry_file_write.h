// Writing one .reg file of the Linux registry: where a write goes, which
// files and folders may be rewritten, and the replacement itself, atomic
// (a reader sees the old file or the new one, never half of one) and
// durable (on disk when it returns).
#pragma once

#include <string>

namespace wexal::platform {

inline constexpr long kStoreCorrupt = 1009;      // ERROR_BADDB: the file is kept as it is
inline constexpr long kStoreWriteFailed = 1013;  // ERROR_CANTWRITE

// The registry result for a failed system call.
long StoreErrnoResult(int error);

// "dir/name" -> "dir"; "name" -> ".".
std::string StoreFolderOf(const std::string& path);

// Makes the folder and its missing parents with mode.
long MakeStoreFolders(const std::string& folder, unsigned mode);

// The file a write of path replaces: path itself, or, when path is a
// symbolic link, the file it leads to, so the link stays a link. A link
// that leads nowhere is refused: where it points was never a store file.
long ResolveStoreTarget(const std::string& path, std::string* target);

// A run as root writes only in folders the one folder rule trusts
// (platform/posix/folder_trust.h): one owned by another user, writable by
// everyone, or writable by a group other than root's could hold a planted
// link or file by the time of the write.
long CheckStoreFolder(const std::string& folder);

// Temporaries are "<target>.tmp.XXXXXX" (mkstemp), made and renamed only
// while the lock is held; any found by the lock's holder belong to a writer
// that died, and are removed.
void RemoveStaleTemporaries(const std::string& target);

// Replaces target with bytes through a temporary in the same folder. The new
// file keeps the mode and owner of the one it replaces (newFileMode for a
// first file); a file without any write bit, one this run may not write, or
// one whose owner it cannot keep is refused and left as it is.
long ReplaceStoreFile(const std::string& target, const std::string& bytes, unsigned newFileMode);

}  // namespace wexal::platform
