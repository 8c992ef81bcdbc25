#include "sysfs_attribute.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wexal::qmi {

std::optional<std::string> ReadSysfsAttribute(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::optional<std::string> text;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        char page[kSysfsPageSize + 1];
        size_t total = 0;
        // One byte past the page tells an over-long file from a full page.
        while (total < sizeof page) {
            const ssize_t got = read(fd, page + total, sizeof page - total);
            if (got < 0) break;
            if (got == 0) {
                text.emplace(page, total);
                break;
            }
            total += static_cast<size_t>(got);
        }
    }
    close(fd);
    if (!text || text->size() > kSysfsPageSize) return std::nullopt;
    while (!text->empty() && (text->back() == '\n' || text->back() == ' ' || text->back() == '\t')) text->pop_back();
    return text;
}

}  // namespace wexal::qmi
