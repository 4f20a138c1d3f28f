#include "linux_host.h"

#include "app_context.h"
#include "asset_scheme.h"
#include "chat_window/open_chat_window.h"
#include "assets/embedded_assets.h"
#include "default_services.h"
#include "drag_out.h"
#include "file_copy/copy_files_command.h"
#include "file_dialogs.h"
#include "gdk_displays.h"
#include "glib_event_loop.h"
#include "glib_handles.h"
#include "gtk_drag_out.h"
#include "host_core.h"
#include "json_document.h"
#include "linux_sidecar.h"
#include "linux_tray.h"
#include "main_window.h"
#include "opener.h"
#include "page_bridge/page_events.h"
#include "posix_copy_file_system.h"
#include "single_instance.h"
#include "std_file_system.h"
#include "stop_program.h"
#include "task_runner.h"
#include "timer.h"
#include "tray_menu.h"
#include "tray_menu_action.h"
#include "updater_operations.h"
#include "window_set.h"
#include "x11_hotkeys.h"

#include <filesystem>
#include <memory>

#ifdef QUILLARBY_WITH_FEEDBACK
#include "curl_feedback_command.h"
#endif

namespace quillarby::desktop::linux_host {
namespace {

std::optional<std::filesystem::path> roaming_folder() {
    const char* folder = g_get_user_data_dir();
    if (folder == nullptr || folder[0] == '\0') {
        return std::nullopt;
    }
    return std::filesystem::path(folder);
}

// The scheme and host of a page's URL (empty when it has none).
std::pair<std::string, std::string> scheme_and_host(std::string_view uri) {
    gchar* scheme = nullptr;
    gchar* host = nullptr;
    const std::string text(uri);
    g_uri_split(text.c_str(), G_URI_FLAGS_NONE, &scheme, nullptr, &host, nullptr, nullptr, nullptr,
                nullptr, nullptr);
    const GText owned_scheme(scheme);
    const GText owned_host(host);
    return {scheme != nullptr ? scheme : "", host != nullptr ? host : ""};
}

// The web views keep their storage (the pages' view state) in the program's data folders.
WebKitWebContext* make_web_context(const std::string& identifier) {
    const auto data =
        (roaming_folder().value_or(std::filesystem::path(".")) / identifier / "webview").string();
    const auto cache =
        (std::filesystem::path(g_get_user_cache_dir()) / identifier / "webview").string();
    const auto manager = adopt(webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager.get());
    // A moderate cache of the pages' own resources: with none (the document-viewer model) the
    // module scripts a page preloads were fetched and compiled a second time before its first
    // paint.
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
    return context;
}

constexpr std::chrono::seconds kHeldLoadsLimit{8};

// Downloaded update packages wait in the user's cache folder, in folders only this user opens.
std::filesystem::path updates_folder(const std::string& identifier) {
    return std::filesystem::path(g_get_user_cache_dir()) / identifier / "updates";
}

class LinuxHost final : public WindowEventSink {
public:
    LinuxHost(AppContext context, std::unique_ptr<SingleInstance> instance, RunExtras extras)
        : origin_(*context.assets, context.config.security.content_security_policy),
          web_context_(make_web_context(context.config.identifier)), environment_(roaming_folder),
          windows_(web_context_, *this), drag_out_(windows_), events_(windows_, loop_),
          dialogs_(windows_),
          core_(std::move(context), HostServices{windows_, files_, environment_, events_, tasks_,
                                                 log_, loop_, displays_, dialogs_, opener_}),
          tray_menu_(TrayMenu::Services{windows_, events_, loop_, displays_, log_, tray_icon_},
                     core_.context().config.product_name, core_.context().default_window_icon),
          shortcut_(core_.global_shortcut_state(), hotkeys_,
                    [this](HotkeyEventKind kind) { core_.on_toggle_shortcut(kind); }),
          instance_(std::move(instance)), extras_(std::move(extras)) {
        origin_.register_on(web_context_);
        sidecar_ = make_sidecar_service(
            events_, [this] { return core_.app_data_dir(); }, core_.context().config.identifier);
        core_.seams().sidecar = sidecar_.get();
        core_.seams().tray = &tray_menu_;
        register_tray_menu_action(core_, tray_menu_);
        register_copy_files_command(core_, copy_files_);
        register_open_chat_window_command(core_);
        register_drag_out_operation(core_, drag_out_);
        updater::register_updater_operations(
            core_, events_,
            make_linux_updater(core_.context(), updates_folder(core_.context().config.identifier),
                               extras_.updater));
        core_.seams().toggle_shortcut = &shortcut_;
#ifdef QUILLARBY_WITH_FEEDBACK
        feedback::register_curl_feedback_command(core_, environment_);
#endif
        instance_->listen([this](const HandOff& hand_off) {
            core_.on_second_instance(hand_off.args, hand_off.working_directory);
        });
    }

    int run() {
        loop_.post([this] { on_ready(); });
        return loop_.run();
    }

    bool on_close_requested(GtkWebWindow& window) override {
        return apply(
            core_.on_window_event(window.label(), window, WindowEventKind::close_requested));
    }

    void on_destroyed(GtkWebWindow& window) override {
        const std::string label = window.label();
        apply(core_.on_window_event(label, window, WindowEventKind::destroyed));
        windows_.remove(label);
    }

    void on_focus_changed(GtkWebWindow& window, bool focused) override {
        if (!focused) {
            apply(core_.on_window_event(window.label(), window, WindowEventKind::focus_lost));
        }
    }

    void on_page_loaded(GtkWebWindow& window, std::string_view uri) override {
        const auto [scheme, host] = scheme_and_host(uri);
        core_.on_page_loaded(window.label(), scheme, host);
        if (extras_.on_page_loaded) {
            extras_.on_page_loaded(window.label(), window.web_view());
        }
    }

    void on_file_drop(GtkWebWindow& window, const FileDropEvent& event) override {
        core_.on_file_drop(window.label(), event);
    }

    void on_page_painted(GtkWebWindow& window) override {
        if (window.label() == kMainWindowLabel) {
            windows_.release_page_loads();
        }
    }

    void on_page_message(GtkWebWindow& window, std::string_view message, PageReply reply) override {
        auto shared_reply = std::make_shared<PageReply>(std::move(reply));
        // The window is the web view that sent the message; a label the page names plays no part.
        core_.on_page_message(CommandCaller{window.label(), window.shows_app_page()}, message,
                              [shared_reply](CommandOutcome outcome) {
                                  if (outcome) {
                                      shared_reply->succeed(std::move(*outcome));
                                      return;
                                  }
                                  shared_reply->fail(std::move(outcome.error()));
                              });
    }

private:
    void on_ready() {
        // The hidden windows' pages start once the main page has shown its first content (they
        // share its web process), or after a while should it never tell.
        windows_.hold_page_loads();
        held_loads_limit_ =
            Timer::once(loop_, kHeldLoadsLimit, [this] { windows_.release_page_loads(); });
        core_.start();
    }

    // Carries out what the core decided for a window event; true when the close is prevented.
    bool apply(const WindowEventResponse& response) {
        if (response.exit_code) {
            core_.request_exit(*response.exit_code);
        }
        return response.prevent_close;
    }

    AppOriginServer origin_;
    WebKitWebContext* web_context_;
    StdFileSystem files_;
    PosixCopyFileSystem copy_files_;
    ProcessEnvironment environment_;
    BoundedTaskRunner tasks_;
    StderrLog log_;
    GlibEventLoop loop_;
    GdkDisplays displays_;
    WindowSet windows_;
    GtkDragOut drag_out_;
    PageEvents events_;
    GtkFileDialogs dialogs_;
    GioOpener opener_;
    HostCore core_;
    std::unique_ptr<SidecarService> sidecar_;
    LinuxTrayIcon tray_icon_;
    TrayMenu tray_menu_;
    X11Hotkeys hotkeys_;
    GlobalShortcutService shortcut_;
    std::unique_ptr<SingleInstance> instance_;
    RunExtras extras_;
    Timer held_loads_limit_;
};

std::vector<std::string> command_line(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

std::string working_directory() {
    std::error_code error;
    auto path = std::filesystem::current_path(error);
    return error ? std::string() : path.string();
}

} // namespace

int run(int argc, char** argv, RunExtras extras) {
    // The embedded table: references to constant data; the context owns its provider.
    const EmbeddedAssetTable table = embedded_asset_table();
    AppContext context = build_app_context_on_thread(
        [table] { return build_app_context(std::make_shared<const AssetProvider>(table)); });

    // A second launch ends here, before it opens the display or any window.
    auto claim = SingleInstance::claim(instance_channel_folder(context.config.identifier),
                                       HandOff{command_line(argc, argv), working_directory()});
    if (!claim) {
        stop_program("error while running application: " + claim.error());
    }
    if (std::holds_alternative<SingleInstance::HandedOver>(*claim)) {
        return 0;
    }
    if (!gtk_init_check(&argc, &argv)) {
        stop_program("error while running application: unable to open the display");
    }
    // Without a compositing manager nothing keeps what a popup of a web view (a tooltip) covered,
    // and an accelerated web view does not repaint that area when the popup goes: an empty black
    // box stays there until the page draws over it. Such a session's web process draws in software.
    if (!gdk_screen_is_composited(gdk_screen_get_default())) {
        g_setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", FALSE);
    }
    // The host lives until the process ends; the event loop's end ends the process.
    auto* host = new LinuxHost(std::move(context),
                               std::move(std::get<SingleInstance::Primary>(*claim).instance),
                               std::move(extras));
    return host->run();
}

} // namespace quillarby::desktop::linux_host
