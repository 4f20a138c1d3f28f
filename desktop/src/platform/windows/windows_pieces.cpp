#include "windows_pieces.h"

#include "stop_program.h"
#include "win32_drag_out.h"
#include "win32_file_dialogs.h"
#include "win32_hotkeys.h"
#include "win32_opener.h"
#include "win32_tray_icon.h"
#include "windows_sidecar.h"

namespace quillarby::desktop::windows_host {

PlatformPieces windows_pieces(WindowHandleLookup windows) {
    return PlatformPieces{
        .tray_icon = {[](const PieceContext&) -> std::unique_ptr<TrayIcon> {
            return std::make_unique<Win32TrayIcon>();
        }},
        .hotkeys = {[](const PieceContext&) -> std::unique_ptr<HotkeyBackend> {
            auto made = Win32Hotkeys::create();
            if (!made) {
                stop_program("error while running application: unable to prepare the global "
                             "shortcuts: " +
                             made.error());
            }
            return std::move(*made);
        }},
        .drag_source = {[windows](const PieceContext&) -> std::unique_ptr<DragOutSource> {
            return std::make_unique<Win32DragOut>(windows);
        }},
        // Not on Windows yet: the copy file system, the feedback's HTTPS client and the updater's
        // transport and installer. Each is plugged in here, in place of its `Unavailable`.
        .copy_files = Unavailable{"Copying files to a folder is not available on this platform."},
        .https_clients = Unavailable{"Sending feedback is not available on this platform."},
        .updater = Unavailable{"Updates are not available on this platform."},
        .sidecar = {[](const PieceContext&) { return windows_sidecar_parts(); }},
        .opener = {[](const PieceContext&) -> std::unique_ptr<Opener> {
            return std::make_unique<Win32Opener>();
        }},
        .dialogs = {[windows](const PieceContext& context) -> std::unique_ptr<FileDialogs> {
            return std::make_unique<Win32FileDialogs>(windows, context.log);
        }},
    };
}

} // namespace quillarby::desktop::windows_host
