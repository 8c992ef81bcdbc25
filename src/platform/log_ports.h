// The real ports of the diagnostic log on this platform, made in one call.
#pragma once

#include <memory>

#include "platform/code_page.h"
#include "platform/debug_channel.h"
#include "platform/known_folders.h"
#include "platform/log_storage.h"
#include "platform/module_version.h"
#include "platform/named_event.h"

namespace wexal::platform {

struct LogPorts {
    std::unique_ptr<LogStorage> storage;
    std::unique_ptr<KnownFolders> folders;
    std::unique_ptr<NamedEvents> events;
    std::unique_ptr<DebugChannel> debug;
    std::unique_ptr<CodePage> codePage;
    std::unique_ptr<Modules> modules;
};

LogPorts CreateLogPorts();

}  // namespace wexal::platform
