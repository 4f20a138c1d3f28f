#pragma once
// What a platform hands the program's one assembly (desktop_host.h): its primitives (windows,
// event loop, monitors, environment) and one factory for each piece the pages' commands and the
// setup need. Every member of `PlatformPieces` must be given: a factory, or `Unavailable` with
// the reason when the platform has no such piece, so no platform can drop a command by leaving
// a piece out. The assembly gives an unavailable piece a body that answers its reason.

#include "app_context.h"
#include "drag_out.h"
#include "file_copy/copy_file_system.h"
#include "global_shortcut.h"
#include "https_client.h"
#include "platform.h"
#include "sidecar/child_process.h"
#include "stop_program.h"
#include "tray_icon.h"
#include "update_transport.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace quillarby::desktop {

/// A piece the platform does not have, and why (shown to whoever asks for it).
struct Unavailable {
    std::string reason;
};

/// What a factory may use while the assembly builds the pieces.
struct PieceContext {
    const AppContext& context;
    DiagnosticLog& log;
};

/// One required piece: a factory of it, or the platform's explicit `Unavailable`. There is no
/// empty piece: a default-constructed one does not compile, an empty factory stops the program.
template <typename T> class Piece {
public:
    using Factory = std::function<T(const PieceContext&)>;

    Piece() = delete;
    Piece(Factory factory) : value_(std::move(factory)) { // NOLINT: a factory is the piece
        if (!std::get<Factory>(value_)) {
            stop_program("a platform piece was given an empty factory");
        }
    }
    Piece(Unavailable unavailable) : value_(std::move(unavailable)) {} // NOLINT: likewise

    /// The reason when the platform has no such piece.
    const Unavailable* unavailable() const { return std::get_if<Unavailable>(&value_); }
    /// Makes the piece; only when it is available.
    T make(const PieceContext& context) const { return std::get<Factory>(value_)(context); }

private:
    std::variant<Factory, Unavailable> value_;
};

/// What the sidecar supervisor needs of the running program beyond the core's folders.
struct ProgramFacts {
    /// The running executable; the error is the system's text.
    std::function<Result<std::filesystem::path>()> executable;
    /// The user's local application-data folder (without the identifier); the error names the
    /// folder and the cause.
    std::function<Result<std::filesystem::path>()> local_app_data_folder;
    /// This process's id.
    std::function<std::uint32_t()> process_id;
};

/// The platform's part of the sidecar: its process launcher and the program's facts.
struct SidecarParts {
    std::unique_ptr<sidecar::ProcessLauncher> launcher;
    ProgramFacts facts;
};

/// The platform's part of the updater: HTTPS for the manifest and package, and the private
/// package file that installs the update once verified.
struct UpdaterParts {
    std::shared_ptr<updater::UpdateTransport> transport;
    std::shared_ptr<updater::PackageFiles> installer;
    /// A test build's "updater" setting in place of the configured one; never in a shipped build.
    std::optional<nlohmann::json> setting_override;
    /// The platform's own update address (a build setting) in place of the configured endpoints,
    /// for a platform whose address the configuration does not hold; the key stays the
    /// configured one.
    std::optional<std::string> endpoint;
};

/// Every piece of a platform, each required.
struct PlatformPieces {
    Piece<std::unique_ptr<TrayIcon>> tray_icon;
    Piece<std::unique_ptr<HotkeyBackend>> hotkeys;
    Piece<std::unique_ptr<DragOutSource>> drag_source;
    Piece<std::unique_ptr<CopyFileSystem>> copy_files;
    /// The HTTPS clients of `send_feedback` (one per request).
    Piece<feedback::HttpsClientFactory> https_clients;
    Piece<UpdaterParts> updater;
    Piece<SidecarParts> sidecar;
    Piece<std::unique_ptr<Opener>> opener;
    Piece<std::unique_ptr<FileDialogs>> dialogs;
    /// Set by a test build only: QUILLARBY_FEEDBACK_ENDPOINT may replace the built-in feedback
    /// address (feedback_endpoint.h). A shipped build sends feedback to the built-in one.
    bool feedback_endpoint_from_environment = false;
};

/// The platform's own primitives, which the assembly borrows (they outlive it).
struct PlatformServices {
    WindowRegistry& windows;
    /// The files the core reads and writes (settings, window state, the pages' text files).
    FileSystem& files;
    Environment& environment;
    EventLoop& loop;
    Displays& displays;
};

} // namespace quillarby::desktop
