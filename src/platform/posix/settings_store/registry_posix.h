// The Linux registry store's files and a store over chosen files.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/registry.h"

namespace wexal::platform {

// Where a root's .reg file lives: $WEXAL_REGISTRY_DIR when set, otherwise
// ${XDG_CONFIG_HOME:-~/.config}/wexal for the current user and /etc/wexal
// for the local machine. `environment` answers a variable's value ("" when unset).
std::string RegistryFilePath(RegistryRoot root, const std::function<std::string(const char*)>& environment);

std::unique_ptr<Registry> CreateFileRegistry(const std::string& currentUserFile, const std::string& localMachineFile);

}  // namespace wexal::platform
