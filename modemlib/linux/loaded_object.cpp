#include "loaded_object.h"

#include <link.h>

#include <cstdint>

namespace wexal::qmi {

std::string LoadedObjectFile(const void* address) {
    struct Search {
        uintptr_t address;
        std::string file;
    } search{reinterpret_cast<uintptr_t>(address), {}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* wanted = static_cast<Search*>(data);
            for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
                if (segment.p_type == PT_LOAD && wanted->address >= start && wanted->address - start < segment.p_memsz) {
                    wanted->file = info->dlpi_name != nullptr ? info->dlpi_name : "";
                    return 1;
                }
            }
            return 0;
        },
        &search);
    return search.file;
}

}  // namespace wexal::qmi
