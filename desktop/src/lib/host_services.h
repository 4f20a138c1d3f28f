#pragma once
// The services a running core holds: the platform's (always present) and the later
// subsystems' seams (present once installed).

#include "event_emitter.h"
#include "host_seams.h"
#include "platform.h"
#include "sidecar_service.h"

namespace quillarby::desktop {

struct HostServices {
    WindowRegistry& windows;
    FileSystem& files;
    Environment& environment;
    EventEmitter& events;
    TaskRunner& tasks;
    DiagnosticLog& log;
    EventLoop& loop;
    Displays& displays;
    FileDialogs& dialogs;
    Opener& opener;
};

/// Install these before the event loop starts; the core never takes ownership.
struct HostSeams {
    SidecarService* sidecar = nullptr;
    ToggleShortcutService* toggle_shortcut = nullptr;
    TrayMenuService* tray = nullptr;
    /// False on a platform that has no updater: the shell status then never reads "ready".
    bool updater_available = true;
};

} // namespace quillarby::desktop
