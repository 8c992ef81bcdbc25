// The ports the process-wide logger uses, handed over once before TbdStart.
#pragma once

#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/debug_channel.h"
#include "platform/known_folders.h"
#include "platform/log_ports.h"
#include "platform/log_storage.h"
#include "platform/module_version.h"
#include "platform/named_event.h"
#include "platform/registry.h"

struct TbdPlatform {
    wexal::platform::Clock* clock = nullptr;
    wexal::platform::LogStorage* storage = nullptr;
    wexal::platform::KnownFolders* folders = nullptr;
    // May be null: the logger then runs on the caller's record alone.
    wexal::platform::Registry* registry = nullptr;
    wexal::platform::NamedEvents* events = nullptr;
    wexal::platform::DebugChannel* debug = nullptr;
    wexal::platform::CodePage* codePage = nullptr;
    wexal::platform::Modules* modules = nullptr;
};

// The real ports of this platform plus the clock and registry the caller owns.
inline TbdPlatform TbdPlatformFrom(const wexal::platform::LogPorts& ports, wexal::platform::Clock* clock,
                                   wexal::platform::Registry* registry) {
    TbdPlatform platform;
    platform.clock = clock;
    platform.storage = ports.storage.get();
    platform.folders = ports.folders.get();
    platform.registry = registry;
    platform.events = ports.events.get();
    platform.debug = ports.debug.get();
    platform.codePage = ports.codePage.get();
    platform.modules = ports.modules.get();
    return platform;
}

// The ports must outlive the logger's run (until TbdStop). Ignored while the
// logger runs; TbdStart without every port but the registry does nothing
// and returns 0.
void TbdSetPlatform(const TbdPlatform& platform);
