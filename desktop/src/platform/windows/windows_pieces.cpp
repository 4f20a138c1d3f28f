/*
 * Fills a table of factories from which the assembly makes the program's Windows parts. No part is
 * created here: an entry is a lambda that builds its part when it is called with the pieces'
 * context. The drag and dialog entries keep a copy of the window lookup and the updater entry a
 * copy of the prompt owner, since the parameters are gone by the time the lambdas run.
 */
#include "windows_pieces.h"

#include "stop_program.h"
#include "win32_copy_file_system.h"
#include "win32_drag_out.h"
#include "win32_file_dialogs.h"
#include "win32_hotkeys.h"
#include "win32_opener.h"
#include "win32_tray_icon.h"
#include "windows_sidecar.h"
#include "windows_updater.h"
#include "winhttp_https_client.h"

namespace quillarby::desktop::windows_host {

PlatformPieces windows_pieces(WindowHandleLookup windows, PromptOwner update_prompt_owner) {
    return PlatformPieces{
        .tray_icon = {[](const PieceContext&) -> std::unique_ptr<TrayIcon> {
            return std::make_unique<Win32TrayIcon>();
        }},
        .hotkeys = {[](const PieceContext&) -> std::unique_ptr<HotkeyBackend> {
            auto made = Win32Hotkeys::create();
            if (!made) {
                // The factory's return type has no room for an error, so a failure ends the
                // program; the dereference below relies on stop_program not returning.
                stop_program("error while running application: unable to prepare the global "
                             "shortcuts: " +
                             made.error());
            }
            return std::move(*made);
        }},
        .drag_source = {[windows](const PieceContext&) -> std::unique_ptr<DragOutSource> {
            return std::make_unique<Win32DragOut>(windows);
        }},
        .copy_files = {[](const PieceContext&) -> std::unique_ptr<CopyFileSystem> {
            return std::make_unique<Win32CopyFileSystem>();
        }},
        .https_clients = {[](const PieceContext&) { return winhttp_https_client_factory(); }},
        .updater = {[update_prompt_owner](const PieceContext& pieces) {
            // The identifier is read from the context when the updater is made, not when this
            // table is filled.
            return windows_updater_parts(pieces.context.config.identifier, update_prompt_owner);
        }},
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
