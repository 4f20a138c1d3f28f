#include "linux_host.h"

#include "asset_scheme.h"
#include "assets/embedded_assets.h"
#include "desktop_host.h"
#include "gdk_displays.h"
#include "glib_event_loop.h"
#include "glib_handles.h"
#include "linux_pieces.h"
#include "main_window.h"
#include "program_start.h"
#include "single_instance.h"
#include "std_file_system.h"
#include "timer.h"
#include "window_set.h"

#include <filesystem>
#include <memory>

namespace quillarby::desktop::linux_host {
namespace {

std::optional<std::filesystem::path> roaming_folder() {
    const char* folder = g_get_user_data_dir();
    if (folder == nullptr || folder[0] == '\0') {
        return std::nullopt;
    }
    return std::filesystem::path(folder);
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

PlatformPieces pieces_for_run(WindowSet& windows, const std::string& identifier,
                              const RunExtras& extras) {
    PlatformPieces pieces = linux_pieces(windows, identifier, extras.updater);
    pieces.feedback_endpoint_from_environment = extras.feedback_endpoint_from_environment;
    return pieces;
}

class LinuxHost final : public WindowEventSink {
public:
    LinuxHost(AppContext context, std::unique_ptr<SingleInstance> instance, RunExtras extras,
              std::string sidecar_digest)
        : origin_(*context.assets, context.config.security.content_security_policy),
          web_context_(make_web_context(context.config.identifier)), environment_(roaming_folder),
          windows_(web_context_, *this), instance_(std::move(instance)), extras_(std::move(extras)),
          identifier_(context.config.identifier),
          host_(std::move(context),
                PlatformServices{windows_, files_, environment_, loop_, displays_},
                pieces_for_run(windows_, identifier_, extras_), std::move(sidecar_digest)) {
        origin_.register_on(web_context_);
        instance_->listen([this](const HandOff& hand_off) { host_.on_second_instance(hand_off); });
    }

    int run() {
        loop_.post([this] { on_ready(); });
        return loop_.run();
    }

    bool on_close_requested(GtkWebWindow& window) override {
        return host_.on_window_event(window.label(), window, WindowEventKind::close_requested);
    }

    void on_destroyed(GtkWebWindow& window) override {
        const std::string label = window.label();
        host_.on_window_event(label, window, WindowEventKind::destroyed);
        windows_.remove(label);
    }

    void on_focus_changed(GtkWebWindow& window, bool focused) override {
        if (!focused) {
            host_.on_window_event(window.label(), window, WindowEventKind::focus_lost);
        }
    }

    void on_page_loaded(GtkWebWindow& window, std::string_view uri) override {
        host_.on_page_loaded(window.label(), uri);
        if (extras_.on_page_loaded) {
            extras_.on_page_loaded(window.label(), window.web_view());
        }
    }

    void on_file_drop(GtkWebWindow& window, const FileDropEvent& event) override {
        host_.core().on_file_drop(window.label(), event);
    }

    void on_page_painted(GtkWebWindow& window) override {
        if (window.label() == kMainWindowLabel) {
            windows_.release_page_loads();
        }
    }

    void on_page_message(GtkWebWindow& window, std::string_view message, PageReply reply) override {
        auto shared_reply = std::make_shared<PageReply>(std::move(reply));
        // The window is the web view that sent the message; a label the page names plays no part.
        host_.core().on_page_message(CommandCaller{window.label(), window.shows_app_page()},
                                     message, [shared_reply](CommandOutcome outcome) {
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
        host_.start();
    }

    AppOriginServer origin_;
    WebKitWebContext* web_context_;
    StdFileSystem files_;
    ProcessEnvironment environment_;
    GlibEventLoop loop_;
    GdkDisplays displays_;
    WindowSet windows_;
    std::unique_ptr<SingleInstance> instance_;
    RunExtras extras_;
    std::string identifier_;
    DesktopHost host_;
    Timer held_loads_limit_;
};

class LinuxPlatform final : public ProgramPlatform {
public:
    LinuxPlatform(int& argc, char**& argv, std::string_view sidecar_digest, RunExtras extras)
        : argc_(argc), argv_(argv), sidecar_digest_(sidecar_digest), extras_(std::move(extras)) {}

    Result<bool> claim_instance(const AppContext& context, const HandOff& hand_off) override {
        return keep_primary_instance(
            SingleInstance::claim(instance_channel_folder(context.config.identifier), hand_off),
            instance_);
    }

    Result<> prepare() override {
        if (!gtk_init_check(&argc_, &argv_)) {
            return failure("error while running application: unable to open the display");
        }
        // Without a compositing manager nothing keeps what a popup of a web view (a tooltip)
        // covered, and an accelerated web view does not repaint that area when the popup goes: an
        // empty black box stays there until the page draws over it. Such a session's web process
        // draws in software.
        if (!gdk_screen_is_composited(gdk_screen_get_default())) {
            g_setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", FALSE);
        }
        return {};
    }

    int run_host(AppContext context) override {
        // The host lives until the process ends; the event loop's end ends the process.
        auto* host = new LinuxHost(std::move(context), std::move(instance_), std::move(extras_),
                                   std::string(sidecar_digest_));
        return host->run();
    }

private:
    int& argc_;
    char**& argv_;
    std::string_view sidecar_digest_;
    RunExtras extras_;
    std::unique_ptr<SingleInstance> instance_;
};

} // namespace

int run(int argc, char** argv, std::string_view sidecar_digest, RunExtras extras) {
    LinuxPlatform platform(argc, argv, sidecar_digest, std::move(extras));
    return run_program(platform, embedded_asset_table(),
                       std::vector<std::string>(argv, argv + argc), sidecar_digest);
}

} // namespace quillarby::desktop::linux_host
