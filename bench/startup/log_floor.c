/* The file steps a logged run of the tool cannot do without, and nothing
 * else: the floor under `wexal ?`. Under $WEXAL_COMMON_APPDATA/floor it
 * makes (or finds) the log and archive folders, moves the previous log into
 * the archive, deletes the archive's oldest file past 20 (ranked by time),
 * creates a new log, writes a header, six lines and a footer to it, and
 * writes 65 usage lines to standard output, each with its own write. No
 * settings, no alter event, no time zone, no locale. */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

enum { kKept = 20, kLogLines = 8, kUsageLines = 65 };

static int OpenFolder(const char* path) {
    mkdir(path, 0750);
    return open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

static void MovePreviousLog(int logs, int archive) {
    DIR* folder = fdopendir(dup(logs));
    if (folder == NULL) return;
    struct dirent* entry;
    while ((entry = readdir(folder)) != NULL) {
        if (entry->d_type == DT_REG) renameat2(logs, entry->d_name, archive, entry->d_name, RENAME_NOREPLACE);
    }
    closedir(folder);
}

static void TrimArchive(int archive) {
    DIR* folder = fdopendir(dup(archive));
    if (folder == NULL) return;
    char oldest[256] = "";
    long long oldestTime = -1;
    int count = 0;
    struct dirent* entry;
    while ((entry = readdir(folder)) != NULL) {
        struct statx info;
        if (entry->d_name[0] == '.' || statx(archive, entry->d_name, AT_SYMLINK_NOFOLLOW, STATX_MTIME, &info) != 0) {
            continue;
        }
        ++count;
        const long long time = (long long)info.stx_mtime.tv_sec * 1000000000LL + info.stx_mtime.tv_nsec;
        if (oldestTime < 0 || time < oldestTime) {
            oldestTime = time;
            snprintf(oldest, sizeof oldest, "%s", entry->d_name);
        }
    }
    closedir(folder);
    if (count > kKept) unlinkat(archive, oldest, 0);
}

int main(void) {
    const char* appData = getenv("WEXAL_COMMON_APPDATA");
    char base[512], logsPath[600], archivePath[700];
    snprintf(base, sizeof base, "%s/floor", appData ? appData : "/tmp");
    snprintf(logsPath, sizeof logsPath, "%s/Logs", base);
    snprintf(archivePath, sizeof archivePath, "%s/Archive", logsPath);
    mkdir(base, 0750);
    const int logs = OpenFolder(logsPath);
    const int archive = OpenFolder(archivePath);
    if (logs < 0 || archive < 0) return 1;
    MovePreviousLog(logs, archive);
    TrimArchive(archive);

    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    char name[64];
    snprintf(name, sizeof name, "log %lld.%09ld.txt", (long long)now.tv_sec, now.tv_nsec);
    const int log = openat(logs, name, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0640);
    if (log < 0 || flock(log, LOCK_EX | LOCK_NB) != 0) return 1;
    static const char kLine[] = "Dec-31 11:18:52.773 10502.551731 0x00003768 TBD : a line of the start-up banner\r\n";
    static const char kUsage[] = "     (Optional) a line of the usage text\r\n";
    int failed = 0;
    for (int i = 0; i < kLogLines; ++i) failed |= write(log, kLine, sizeof kLine - 1) < 0;
    for (int i = 0; i < kUsageLines; ++i) failed |= write(STDOUT_FILENO, kUsage, sizeof kUsage - 1) < 0;
    close(log);
    return failed;
}
