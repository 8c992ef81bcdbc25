/* The file steps a logged run of the tool cannot do without, and nothing
 * else: the floor under `wexal ?`. Under $WEXAL_COMMON_APPDATA/floor it
 * makes (or finds) the log and archive folders and sweeps as the tool does:
 * the earlier logs and the archive's files, ranked by time, newest first,
 * the newest 20 of them kept (an earlier log moves into the archive), the
 * rest deleted where they are. Then it creates a new log, writes a header,
 * six lines and a footer to it, and writes 65 usage lines to standard
 * output, each with its own write. No settings, no alter event, no time
 * zone, no locale. */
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

struct Entry {
    long long time;
    int folder; /* where the file is now */
    char name[256];
};

static int OpenFolder(const char* path) {
    mkdir(path, 0750);
    return open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

/* Appends the folder's regular files with their modification times. */
static void ListInto(int folder, struct Entry** entries, size_t* count, size_t* capacity) {
    DIR* listing = fdopendir(dup(folder));
    if (listing == NULL) return;
    struct dirent* item;
    while ((item = readdir(listing)) != NULL) {
        struct statx info;
        if (item->d_name[0] == '.' || statx(folder, item->d_name, AT_SYMLINK_NOFOLLOW, STATX_MTIME | STATX_TYPE, &info) != 0 ||
            !S_ISREG(info.stx_mode)) {
            continue;
        }
        if (*count == *capacity) {
            *capacity = *capacity ? *capacity * 2 : 64;
            struct Entry* grown = realloc(*entries, *capacity * sizeof **entries);
            if (grown == NULL) break;
            *entries = grown;
        }
        struct Entry* entry = &(*entries)[(*count)++];
        entry->time = (long long)info.stx_mtime.tv_sec * 1000000000LL + info.stx_mtime.tv_nsec;
        entry->folder = folder;
        snprintf(entry->name, sizeof entry->name, "%s", item->d_name);
    }
    closedir(listing);
}

static int NewestFirst(const void* a, const void* b) {
    const long long x = ((const struct Entry*)a)->time;
    const long long y = ((const struct Entry*)b)->time;
    return x < y ? 1 : x > y ? -1 : 0;
}

static void Sweep(int logs, int archive) {
    struct Entry* entries = NULL;
    size_t count = 0, capacity = 0;
    ListInto(archive, &entries, &count, &capacity);
    ListInto(logs, &entries, &count, &capacity);
    qsort(entries, count, sizeof *entries, NewestFirst);
    for (size_t i = 0; i < count; ++i) {
        if (i >= kKept) {
            unlinkat(entries[i].folder, entries[i].name, 0);
        } else if (entries[i].folder == logs) {
            renameat2(logs, entries[i].name, archive, entries[i].name, RENAME_NOREPLACE);
        }
    }
    free(entries);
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
    Sweep(logs, archive);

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
