#pragma once
// The desktop program assembled once for every platform: the host core over the platform's
// primitives, with every command and operation the pages call registered from the platform's
// pieces (platform_pieces.h), the setup's services installed (sidecar, tray menu, toggle
// shortcut), and the routes of the platform's events into the core. The adapter makes its
// windows, event loop and single-instance channel, builds one `DesktopHost`, calls `start` on the
// loop's first turn and forwards its windows' events here.

#include "app_context.h"
#include "default_services.h"
#include "global_shortcut.h"
#include "hand_off.h"
#include "host_core.h"
#include "page_bridge/page_events.h"
#include "platform_pieces.h"
#include "task_runner.h"
#include "tray_menu.h"
#include "updater_service.h"

#include <memory>
#include <string>
#include <string_view>

namespace quillarby::desktop {

class DesktopHost {
public:
    /// `sidecar_digest` is the digest built into the program (sidecar/built_in_digest.h).
    DesktopHost(AppContext context, PlatformServices platform, PlatformPieces pieces,
                std::string sidecar_digest);
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    HostCore& core() { return core_; }
    EventEmitter& events() { return events_; }
    DiagnosticLog& log() { return log_; }

    /// The configured windows and the setup; call on the UI thread once the event loop runs.
    void start() { core_.start(); }

    /// A window event: the core decides, the exit it asks for is requested here; answers true
    /// when the close is to be prevented. Call on the UI thread.
    bool on_window_event(std::string_view label, HostWindow& window, WindowEventKind kind);
    /// A finished load of the page at `uri` in the window `label`.
    void on_page_loaded(std::string_view label, std::string_view uri);
    /// A second launch handed over.
    void on_second_instance(const HandOff& hand_off);

private:
    BoundedTaskRunner tasks_;
    StderrLog log_;
    PageEvents events_;
    std::unique_ptr<Opener> opener_;
    std::unique_ptr<FileDialogs> dialogs_;
    HostCore core_;
    std::unique_ptr<TrayIcon> tray_icon_;
    std::unique_ptr<HotkeyBackend> hotkeys_;
    std::unique_ptr<DragOutSource> drag_source_;
    std::unique_ptr<CopyFileSystem> copy_files_;
    TrayMenu tray_menu_;
    GlobalShortcutService shortcut_;
    std::unique_ptr<SidecarService> sidecar_;
};

} // namespace quillarby::desktop
