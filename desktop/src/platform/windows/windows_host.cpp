#include "windows_host.h"

#include "assets/asset_protocol.h"
#include "chat_window/open_chat_window.h"
#include "default_services.h"
#include "drag_out.h"
#include "feedback_command.h"
#include "file_copy/copy_files_command.h"
#include "host_core.h"
#include "page_bridge/page_address.h"
#include "page_bridge/page_events.h"
#include "std_file_system.h"
#include "stop_program.h"
#include "task_runner.h"
#include "tray_menu.h"
#include "tray_menu_action.h"
#include "updater_operations.h"
#include "webview/completion_handler.h"
#include "webview/environment_options.h"
#include "webview/webview_loader.h"
#include "win32_copy_file_system.h"
#include "win32_displays.h"
#include "win32_drag_out.h"
#include "win32_environment.h"
#include "win32_error_text.h"
#include "win32_event_loop.h"
#include "win32_file_dialogs.h"
#include "win32_hotkeys.h"
#include "win32_opener.h"
#include "win32_tray_icon.h"
#include "win32_window_set.h"
#include "windows_sidecar.h"
#include "windows_updater.h"
#include "winhttp_https_client.h"

#include <objbase.h>
#include <shlobj.h>

namespace quillarby::desktop::windows_host {
namespace {

using namespace webview;

// The web views keep their data (the pages' storage) in the user's local application data.
std::filesystem::path web_view_data_folder(const std::string& identifier) {
    wchar_t* raw = nullptr;
    const HRESULT found = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &raw);
    std::filesystem::path folder;
    if (SUCCEEDED(found) && raw != nullptr) {
        folder = std::filesystem::path(raw) / std::filesystem::path(identifier) / L"EBWebView";
    }
    CoTaskMemFree(raw);
    return folder;
}

template <typename T> T& or_stop(Result<std::unique_ptr<T>>& made, std::string_view what) {
    if (!made) {
        stop_program("error while running application: " + std::string(what) + ": " + made.error());
    }
    return **made;
}

class WindowsHost final : public WebWindowEvents {
public:
    WindowsHost(AppContext context, std::unique_ptr<Win32SingleInstance> instance,
                std::filesystem::path runtime_folder, Win32EventLoop& loop, Win32Hotkeys& hotkeys)
        : loop_(loop), hotkeys_(hotkeys), runtime_folder_(std::move(runtime_folder)),
          assets_(*context.assets, context.config.security.content_security_policy), environment_(),
          dialogs_(window_handles(), log_), windows_(*this, loop_), drag_out_(window_handles()),
          events_(windows_, loop_),
          core_(std::move(context), HostServices{windows_, files_, environment_, events_, tasks_,
                                                 log_, loop_, displays_, dialogs_, opener_}),
          tray_menu_(TrayMenu::Services{windows_, events_, loop_, displays_, log_, tray_icon_},
                     core_.context().config.product_name, core_.context().default_window_icon),
          shortcut_(core_.global_shortcut_state(), hotkeys_,
                    [this](HotkeyEventKind kind) { core_.on_toggle_shortcut(kind); }),
          instance_(std::move(instance)) {
        sidecar_ = make_windows_sidecar_service(
            events_, loop_, [this] { return core_.app_data_dir(); },
            core_.context().config.identifier);
        core_.seams().sidecar = sidecar_.get();
        core_.seams().tray = &tray_menu_;
        core_.seams().toggle_shortcut = &shortcut_;
        register_tray_menu_action(core_, tray_menu_);
        register_open_chat_window_command(core_);
        register_drag_out_operation(core_, drag_out_);
        register_copy_files_command(core_, copy_files_);
        feedback::register_feedback_command(core_, environment_, winhttp_https_client_factory());
        updater::register_updater_operations(core_, events_, make_windows_updater(core_.context()));
        instance_->listen(loop_, [this](const HandOff& hand_off) {
            core_.on_second_instance(hand_off.args, hand_off.working_directory);
        });
    }

    int run() {
        loop_.post([this] { make_environment(); });
        return loop_.run();
    }

    bool on_close_requested(Win32WebWindow& window) override {
        return apply(
            core_.on_window_event(window.label(), window, WindowEventKind::close_requested));
    }

    void on_destroyed(Win32WebWindow& window) override {
        const std::string label = window.label();
        apply(core_.on_window_event(label, window, WindowEventKind::destroyed));
        windows_.remove(label);
    }

    void on_focus_lost(Win32WebWindow& window) override {
        apply(core_.on_window_event(window.label(), window, WindowEventKind::focus_lost));
    }

    void on_page_loaded(Win32WebWindow& window, std::string_view uri) override {
        const PageAddress address = page_address_of(uri);
        core_.on_page_loaded(window.label(), address.scheme, address.host);
    }

    void on_web_message(Win32WebWindow& window, std::string_view text,
                        const WebMessageSender& sender) override {
        // The window is the web view that sent the message; a label the page names plays no part.
        core_.on_web_message(window.label(), text, sender,
                             [this, label = window.label()](std::string frame) {
                                 // Replies of task bodies come from other threads.
                                 loop_.post([this, label, frame = std::move(frame)] {
                                     if (auto* target = windows_.find(label)) {
                                         target->post_web_message_json(frame);
                                     }
                                 });
                             });
    }

    void on_file_drop(Win32WebWindow& window, const FileDropEvent& event) override {
        core_.on_file_drop(window.label(), event);
    }

    void on_web_view_failed(Win32WebWindow& window, const std::string& error) override {
        log_.line("web view of window " + window.label() + ": " + error);
    }

private:
    // The environment comes first: every window's web view is made from it.
    void make_environment() {
        auto options = make_environment_options({app_custom_scheme()});
        auto done = make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
            [this](HRESULT result, ICoreWebView2Environment* environment) {
                if (FAILED(result) || environment == nullptr) {
                    stop_program(
                        "Failed to setup app: Unable to create the web view environment: " +
                        win32_error_text(
                            static_cast<std::uint32_t>(FAILED(result) ? result : E_POINTER)));
                }
                windows_.set_web_view_setup(
                    WebViewSetup{ComPtr<ICoreWebView2Environment>::retain(environment), &assets_});
                core_.start();
                return S_OK;
            });
        if (!options || !done) {
            stop_program("Failed to setup app: out of memory");
        }
        auto started = create_webview_environment(
            runtime_folder_, web_view_data_folder(core_.context().config.identifier), options,
            done);
        if (!started) {
            stop_program("Failed to setup app: " + started.error());
        }
    }

    // Carries out what the core decided for a window event; true when the close is prevented.
    bool apply(const WindowEventResponse& response) {
        if (response.exit_code) {
            core_.request_exit(*response.exit_code);
        }
        return response.prevent_close;
    }

    // The system window of one of the program's windows, for the dialogs and drags it owns.
    WindowHandleLookup window_handles() {
        return [this](std::string_view label) -> HWND {
            Win32WebWindow* window = windows_.find(label);
            return window != nullptr ? window->handle() : nullptr;
        };
    }

    Win32EventLoop& loop_;
    Win32Hotkeys& hotkeys_;
    std::filesystem::path runtime_folder_;
    AssetProtocol assets_;
    StdFileSystem files_;
    Win32CopyFileSystem copy_files_;
    Win32Environment environment_;
    BoundedTaskRunner tasks_;
    StderrLog log_;
    Win32Displays displays_;
    Win32FileDialogs dialogs_;
    Win32Opener opener_;
    Win32WindowSet windows_;
    Win32DragOut drag_out_;
    PageEvents events_;
    HostCore core_;
    Win32TrayIcon tray_icon_;
    TrayMenu tray_menu_;
    GlobalShortcutService shortcut_;
    std::unique_ptr<Win32SingleInstance> instance_;
    std::unique_ptr<SidecarService> sidecar_;
};

} // namespace

int run_host(AppContext context, std::unique_ptr<Win32SingleInstance> instance,
             const std::filesystem::path& runtime_folder) {
    // The web views need a single-threaded apartment on the UI thread (also for drag and drop).
    if (const HRESULT ole = OleInitialize(nullptr); FAILED(ole)) {
        stop_program("error while running application: " +
                     win32_error_text(static_cast<std::uint32_t>(ole)));
    }
    auto loop = Win32EventLoop::create();
    auto& event_loop = or_stop(loop, "unable to start the event loop");
    auto hotkeys = Win32Hotkeys::create();
    auto& hot_keys = or_stop(hotkeys, "unable to prepare the global shortcuts");
    // The host lives until the process ends; the event loop's end ends the process.
    auto* host = new WindowsHost(std::move(context), std::move(instance), runtime_folder,
                                 event_loop, hot_keys);
    const int code = host->run();
    loop.value().release();
    hotkeys.value().release();
    return code;
}

} // namespace quillarby::desktop::windows_host
