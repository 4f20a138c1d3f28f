#pragma once
// What stands in for a piece that a platform declares `Unavailable`: each answers the platform's
// reason wherever the piece would act (a start-up step that needs it then fails with it).

#include "platform_pieces.h"
#include "sidecar_service.h"

#include <memory>
#include <string>

namespace quillarby::desktop {

std::unique_ptr<TrayIcon> unavailable_tray_icon(std::string reason);
std::unique_ptr<HotkeyBackend> unavailable_hotkeys(std::string reason);
std::unique_ptr<DragOutSource> unavailable_drag_source(std::string reason);
std::unique_ptr<Opener> unavailable_opener(std::string reason);
/// Dialogs cannot answer an error: the reason goes to `log` and the dialog counts as cancelled.
std::unique_ptr<FileDialogs> unavailable_dialogs(std::string reason, DiagnosticLog& log);
/// No endpoint; every start fails with the reason.
std::unique_ptr<SidecarService> unavailable_sidecar(std::string reason);

} // namespace quillarby::desktop
