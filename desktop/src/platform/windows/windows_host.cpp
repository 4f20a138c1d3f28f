#include "windows_host.h"

#include "assets/asset_protocol.h"
#include "assets/embedded_assets.h"
#include "chat_window/ui_thread_call.h"
#include "desktop_host.h"
#include "page_bridge/web_message.h"
#include "program_start.h"
#include "setup.h"
#include "stop_program.h"
#include "webview/completion_handler.h"
#include "webview/environment_options.h"
#include "webview/runtime_locator.h"
#include "webview/webview_loader.h"
#include "win32_displays.h"
#include "win32_environment.h"
#include "win32_error_text.h"
#include "win32_event_loop.h"
#include "win32_file_system.h"
#include "win32_single_instance.h"
#include "win32_window_set.h"
#include "windows_pieces.h"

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

class WindowsHost final : public WebWindowEvents {
public:
    WindowsHost(AppContext context, std::unique_ptr<Win32SingleInstance> instance,
                std::filesystem::path runtime_folder, Win32EventLoop& loop,
                std::string sidecar_digest, bool test_build)
        : loop_(loop), runtime_folder_(std::move(runtime_folder)),
          assets_(*context.assets, context.config.security.content_security_policy),
          identifier_(context.config.identifier), windows_(*this, loop_),
          instance_(std::move(instance)),
          host_(std::move(context),
                PlatformServices{windows_, files_, environment_, loop_, displays_},
                pieces(test_build), std::move(sidecar_digest)) {
        instance_->listen(loop_,
                          [this](const HandOff& hand_off) { host_.on_second_instance(hand_off); });
    }

    int run() {
        loop_.post([this] { make_environment(); });
        return loop_.run();
    }

    bool on_close_requested(Win32WebWindow& window) override {
        return host_.on_window_event(window.label(), window, WindowEventKind::close_requested);
    }

    void on_destroyed(Win32WebWindow& window) override {
        const std::string label = window.label();
        host_.on_window_event(label, window, WindowEventKind::destroyed);
        windows_.remove(label);
    }

    void on_focus_lost(Win32WebWindow& window) override {
        host_.on_window_event(window.label(), window, WindowEventKind::focus_lost);
    }

    void on_page_loaded(Win32WebWindow& window, std::string_view uri) override {
        host_.on_page_loaded(window.label(), uri);
    }

    void on_web_message(Win32WebWindow& window, std::string_view text,
                        const WebMessageSender& sender) override {
        // The window is the web view that sent the message; a label the page names plays no part.
        host_.core().on_web_message(window.label(), text, sender,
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
        host_.core().on_file_drop(window.label(), event);
    }

    // A window that shows no page is no window: as when it cannot be made, start-up fails (and
    // a window made later takes the program down rather than stay blank).
    void on_web_view_failed(Win32WebWindow& window, const std::string& error) override {
        stop_program(window_creation_failure_message("window " + window.label() + ": " + error));
    }

    void on_web_view_lost(Win32WebWindow&, const std::string& error) override {
        stop_program(error);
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
                host_.start();
                return S_OK;
            });
        if (!options || !done) {
            stop_program("Failed to setup app: out of memory");
        }
        auto started = create_webview_environment(runtime_folder_,
                                                  web_view_data_folder(identifier_), options, done);
        if (!started) {
            stop_program("Failed to setup app: " + started.error());
        }
    }

    // The system window of one of the program's windows, for the dialogs and drags it owns.
    WindowHandleLookup window_handles() {
        return [this](std::string_view label) -> HWND {
            Win32WebWindow* window = windows_.find(label);
            return window != nullptr ? window->handle() : nullptr;
        };
    }

    PlatformPieces pieces(bool test_build) {
        PlatformPieces pieces = windows_pieces(window_handles(), main_window_from_other_threads());
        pieces.feedback_endpoint_from_environment = test_build;
        return pieces;
    }

    // The main window's system window for code on another thread: read on the UI thread. Null
    // once the event loop has ended. Never called on the UI thread itself.
    PromptOwner main_window_from_other_threads() {
        return [this]() -> HWND {
            try {
                return call_on_ui_thread(loop_, [this]() -> HWND {
                    Win32WebWindow* main = windows_.find("main");
                    return main != nullptr ? main->handle() : nullptr;
                });
            } catch (const std::exception&) {
                return nullptr;
            }
        };
    }

    Win32EventLoop& loop_;
    std::filesystem::path runtime_folder_;
    AssetProtocol assets_;
    std::string identifier_;
    // The system's own file calls, so that file errors carry the system's message and code.
    Win32FileSystem files_;
    Win32Environment environment_;
    Win32Displays displays_;
    Win32WindowSet windows_;
    std::unique_ptr<Win32SingleInstance> instance_;
    DesktopHost host_;
};

class WindowsPlatform final : public ProgramPlatform {
public:
    WindowsPlatform(std::string_view sidecar_digest, bool test_build)
        : sidecar_digest_(sidecar_digest), test_build_(test_build) {}

    Result<bool> claim_instance(const AppContext& context, const HandOff& hand_off) override {
        return keep_primary_instance(
            Win32SingleInstance::claim(context.config.identifier, hand_off), instance_);
    }

    // No window can show a page without the runtime: start-up ends here, naming it.
    Result<> prepare() override {
        auto runtime = locate_webview_runtime();
        if (!runtime) {
            return failure(runtime.error());
        }
        runtime_folder_ = *runtime;
        return {};
    }

    int run_host(AppContext context) override {
        // The web views need a single-threaded apartment on the UI thread (also for drag and
        // drop).
        if (const HRESULT ole = OleInitialize(nullptr); FAILED(ole)) {
            stop_program("error while running application: " +
                         win32_error_text(static_cast<std::uint32_t>(ole)));
        }
        auto loop = Win32EventLoop::create();
        if (!loop) {
            stop_program("error while running application: unable to start the event loop: " +
                         loop.error());
        }
        // The loop and the host live until the process ends; the loop's end ends the process.
        auto* event_loop = loop->release();
        auto* host = new WindowsHost(std::move(context), std::move(instance_), runtime_folder_,
                                     *event_loop, std::string(sidecar_digest_), test_build_);
        return host->run();
    }

private:
    std::string_view sidecar_digest_;
    bool test_build_;
    std::unique_ptr<Win32SingleInstance> instance_;
    std::filesystem::path runtime_folder_;
};

} // namespace

int run(std::vector<std::string> command_line, std::string_view sidecar_digest, bool test_build) {
    WindowsPlatform platform(sidecar_digest, test_build);
    return run_program(platform, embedded_asset_table(), std::move(command_line), sidecar_digest);
}

} // namespace quillarby::desktop::windows_host
