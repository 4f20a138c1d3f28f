/*
 * Fills the table of factories from which the program's assembly makes its Linux implementations.
 * Making the table constructs none of them: each entry is a lambda that builds its piece when
 * called. The drag source and the dialogs work on the caller's window set, which their lambdas
 * hold by reference, while the updater entry carries its own folder and settings.
 */
#include "linux_pieces.h"

#include "curl_https_client.h"
#include "file_dialogs.h"
#include "gtk_drag_out.h"
#include "linux_tray.h"
#include "opener.h"
#include "posix_copy_file_system.h"
#include "posix_process.h"
#include "x11_hotkeys.h"

#include <glib.h>

namespace quillarby::desktop::linux_host {
namespace {

// Handed to the sidecar's facts as a function, so the folder is looked up when they ask for it,
// and a null or empty answer becomes an error result there instead of stopping the table from
// being built.
Result<std::filesystem::path> user_data_folder() {
    const char* folder = g_get_user_data_dir();
    if (folder == nullptr || folder[0] == '\0') {
        return failure("Unable to resolve the user's data folder");
    }
    return std::filesystem::path(folder);
}

// Downloaded update packages wait in the user's cache folder, in folders only this user opens.
std::filesystem::path updates_folder(const std::string& identifier) {
    // Only composes the path and creates nothing: with a cache folder of /home/u/.cache and the
    // identifier "app" it gives /home/u/.cache/app/updates.
    return std::filesystem::path(g_get_user_cache_dir()) / identifier / "updates";
}

} // namespace

PlatformPieces linux_pieces(WindowSet& windows, const std::string& identifier,
                            std::optional<UpdaterTestSettings> updater) {
    // The updates folder is worked out while this table is built and stored in the lambda, so
    // `identifier` need not live on after the call, unlike `windows`.
    return PlatformPieces{
        .tray_icon = {[](const PieceContext&) -> std::unique_ptr<TrayIcon> {
            return std::make_unique<LinuxTrayIcon>();
        }},
        .hotkeys = {[](const PieceContext&) -> std::unique_ptr<HotkeyBackend> {
            return std::make_unique<X11Hotkeys>();
        }},
        .drag_source = {[&windows](const PieceContext&) -> std::unique_ptr<DragOutSource> {
            return std::make_unique<GtkDragOut>(windows);
        }},
        .copy_files = {[](const PieceContext&) -> std::unique_ptr<CopyFileSystem> {
            return std::make_unique<PosixCopyFileSystem>();
        }},
        .https_clients = {[](const PieceContext&) {
            return feedback::curl_https_client_factory();
        }},
        .updater = {[folder = updates_folder(identifier), updater = std::move(updater)](
                        const PieceContext&) { return linux_updater_parts(folder, updater); }},
        .sidecar = {[](const PieceContext&) {
            return SidecarParts{std::make_unique<posix::PosixProcessLauncher>(),
                                ProgramFacts{posix::current_executable, user_data_folder,
                                             posix::current_process_id}};
        }},
        .opener = {[](const PieceContext&) -> std::unique_ptr<Opener> {
            return std::make_unique<GioOpener>();
        }},
        .dialogs = {[&windows](const PieceContext&) -> std::unique_ptr<FileDialogs> {
            return std::make_unique<GtkFileDialogs>(windows);
        }},
    };
}

} // namespace quillarby::desktop::linux_host
