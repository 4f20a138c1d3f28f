#include "desktop_host.h"

#include "chat_window/open_chat_window.h"
#include "drag_out.h"
#include "feedback_command.h"
#include "file_copy/copy_files_command.h"
#include "page_bridge/page_address.h"
#include "program_sidecar.h"
#include "tray_menu_action.h"
#include "unavailable_pieces.h"
#include "updater_operations.h"
#include "updater_settings.h"

namespace quillarby::desktop {
namespace {

// Calls exactly one of the two: `fallback` with the reason, or the piece's factory. Testing first
// matters because `make` on an unavailable piece would throw `std::bad_variant_access`.
template <typename T, typename Fallback>
T make_or(const Piece<T>& piece, const PieceContext& context, Fallback fallback) {
    if (const auto* unavailable = piece.unavailable()) {
        return fallback(unavailable->reason);
    }
    return piece.make(context);
}

// An unavailable updater still yields a service: its settings are a failure holding the reason,
// and the transport and installer are null. So the operations can be registered on every platform.
std::shared_ptr<updater::UpdaterService> make_updater(const Piece<UpdaterParts>& piece,
                                                      const PieceContext& pieces) {
    const AppContext& context = pieces.context;
    if (const auto* unavailable = piece.unavailable()) {
        return std::make_shared<updater::UpdaterService>(failure(unavailable->reason), nullptr,
                                                         nullptr);
    }
    UpdaterParts parts = piece.make(pieces);
    // A configuration without an "updater" entry passes null JSON here, and the override and
    // endpoint of the platform are applied to that. The setting is complete before the transport
    // and installer are moved out of `parts`.
    const nlohmann::json setting = updater::effective_updater_setting(
        context.config.plugin_settings.value("updater", nlohmann::json()), parts.endpoint,
        parts.setting_override);
    return std::make_shared<updater::UpdaterService>(
        updater::read_updater_settings(setting, updater::build_platform_key(),
                                       context.package.version),
        std::move(parts.transport), std::move(parts.installer));
}

// `files` is the caller's owning slot. It is filled before the registration, which takes the
// object by reference, and stays null when the piece is unavailable.
void register_copy_files(HostCore& core, const Piece<std::unique_ptr<CopyFileSystem>>& piece,
                         std::unique_ptr<CopyFileSystem>& files, const PieceContext& context) {
    if (const auto* unavailable = piece.unavailable()) {
        // The command is registered even without the piece, so a call fails with the platform's
        // reason. The lambda copies that text because `piece` belongs to a constructor parameter
        // and is gone by the time a page calls.
        core.register_command_body<CopyFilesArguments>(
            "copy_files_to_directory",
            [reason = unavailable->reason](const CommandCaller&, const CopyFilesArguments&)
                -> CommandResult { return failure(reason); });
        return;
    }
    files = piece.make(context);
    register_copy_files_command(core, *files);
}

void register_feedback(HostCore& core, const Piece<feedback::HttpsClientFactory>& piece,
                       const Environment& environment, bool test_build,
                       const PieceContext& context) {
    if (const auto* unavailable = piece.unavailable()) {
        // Without a client nothing can be sent: the command answers as for a missing address.
        context.log.line("send_feedback: " + unavailable->reason);
        feedback::register_feedback_command(core, feedback::FeedbackSettings{std::string(), {}});
        return;
    }
    feedback::register_feedback_command(core, environment, piece.make(context), test_build);
}

} // namespace

// Members are initialised in the header's declaration order, and that order carries dependencies.
// `tasks_`, `log_` and `events_` precede `core_`, which receives references to them; `opener_` and
// `dialogs_` do too, since they are dereferenced for it. Those two read `context` before it is
// moved into `core_`; later pieces must use `core_.context()`. Destruction runs in reverse, so
// `sidecar_` goes before the `events_` it was given. The lambdas may capture `this` because the
// class can be neither copied nor moved.
DesktopHost::DesktopHost(AppContext context, PlatformServices platform, PlatformPieces pieces,
                         std::string sidecar_digest)
    : events_(platform.windows, platform.loop),
      opener_(make_or(pieces.opener, PieceContext{context, log_},
                      [](const std::string& reason) { return unavailable_opener(reason); })),
      dialogs_(
          make_or(pieces.dialogs, PieceContext{context, log_},
                  [this](const std::string& reason) { return unavailable_dialogs(reason, log_); })),
      core_(std::move(context),
            HostServices{platform.windows, platform.files, platform.environment, events_, tasks_,
                         log_, platform.loop, platform.displays, *dialogs_, *opener_}),
      tray_icon_(make_or(pieces.tray_icon, PieceContext{core_.context(), log_},
                         [](const std::string& reason) { return unavailable_tray_icon(reason); })),
      hotkeys_(make_or(pieces.hotkeys, PieceContext{core_.context(), log_},
                       [](const std::string& reason) { return unavailable_hotkeys(reason); })),
      drag_source_(
          make_or(pieces.drag_source, PieceContext{core_.context(), log_},
                  [](const std::string& reason) { return unavailable_drag_source(reason); })),
      tray_menu_(TrayMenu::Services{platform.windows, events_, platform.loop, platform.displays,
                                    log_, *tray_icon_},
                 core_.context().config.product_name, core_.context().default_window_icon),
      shortcut_(core_.global_shortcut_state(), *hotkeys_,
                [this](HotkeyEventKind kind) { core_.on_toggle_shortcut(kind); }) {
    // Refers to the core's context, as the constructor's own `context` has been moved from by now.
    const PieceContext piece_context{core_.context(), log_};
    const std::string identifier = core_.context().config.identifier;
    if (const auto* unavailable = pieces.sidecar.unavailable()) {
        sidecar_ = unavailable_sidecar(unavailable->reason);
    } else {
        // The application data folder is passed as a callable, so the core is asked for it when
        // the sidecar needs it, not during construction.
        sidecar_ = make_program_sidecar(
            pieces.sidecar.make(piece_context), events_, platform.loop,
            [this] { return core_.app_data_dir(); }, identifier, std::move(sidecar_digest));
    }
    // The seams receive plain pointers while this object keeps ownership. They are set in the
    // constructor, hence before anyone can call `start`.
    core_.seams().sidecar = sidecar_.get();
    core_.seams().tray = &tray_menu_;
    core_.seams().toggle_shortcut = &shortcut_;
    core_.seams().updater_available = pieces.updater.unavailable() == nullptr;

    // Every own command of a later subsystem and every operation beyond the core's own.
    register_tray_menu_action(core_, tray_menu_);
    register_open_chat_window_command(core_);
    register_drag_out_operation(core_, *drag_source_);
    register_copy_files(core_, pieces.copy_files, copy_files_, piece_context);
    register_feedback(core_, pieces.https_clients, platform.environment,
                      pieces.feedback_endpoint_from_environment, piece_context);
    updater::register_updater_operations(core_, events_,
                                         make_updater(pieces.updater, piece_context));
}

bool DesktopHost::on_window_event(std::string_view label, HostWindow& window,
                                  WindowEventKind kind) {
    // The two answers are independent: a response may ask for an exit, prevent the close, both or
    // neither. The exit test is on the optional, so an exit code of 0 also requests an exit.
    const WindowEventResponse response = core_.on_window_event(label, window, kind);
    if (response.exit_code) {
        core_.request_exit(*response.exit_code);
    }
    return response.prevent_close;
}

void DesktopHost::on_page_loaded(std::string_view label, std::string_view uri) {
    // The core gets the scheme and host of the loaded page, not the full address.
    const PageAddress address = page_address_of(uri);
    core_.on_page_loaded(label, address.scheme, address.host);
}

void DesktopHost::on_second_instance(const HandOff& hand_off) {
    core_.on_second_instance(hand_off.args, hand_off.working_directory);
}

} // namespace quillarby::desktop
