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
    /// True once the platform's updater is installed; until then (and on a platform without one)
    /// the shell status never reads "ready", so the pages offer no check that nothing answers.
    bool updater_available = false;
};

} // namespace quillarby::desktop
