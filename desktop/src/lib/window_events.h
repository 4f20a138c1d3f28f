#pragma once
// The windows' close and focus policy and the page-load report.
//   `main` asks to close: the close is prevented, the geometry saved, the sidecar stopped with
//     its process tree, and the program asked to exit with code 0.
//   `main` destroyed: the geometry saved and the sidecar stopped (again harmless).
//   `chat` asks to close: the close is prevented and the window hidden.
//   `tray-menu` loses the focus: the tray menu decides whether to close itself.
// A completed load of the main page prints "Desktop UI loaded from <scheme>://<host>" and, while
// QUILLARBY_APP_DIR is present, writes the same text to desktop-ui-load.txt in the application
// data directory (the folder is not created).

#include "app_context.h"
#include "host_services.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillarby::desktop {

inline constexpr std::string_view kPageLoadFileName = "desktop-ui-load.txt";

enum class WindowEventKind { close_requested, destroyed, focus_lost, other };

/// What the adapter does after the core has handled a window event.
struct WindowEventResponse {
    bool prevent_close = false;
    /// End the event loop and the program with this code.
    std::optional<int> exit_code;
    bool operator==(const WindowEventResponse&) const = default;
};

WindowEventResponse handle_window_event(const AppContext& context, HostServices services,
                                        const HostSeams& seams, std::string_view label,
                                        HostWindow& window, WindowEventKind kind);

/// "Desktop UI loaded from " + scheme + "://" + host.
std::string page_load_text(std::string_view scheme, std::string_view host);

/// Reports a finished load of the page in window `label` (only `main` counts).
void handle_page_loaded(const AppContext& context, HostServices services, std::string_view label,
                        std::string_view scheme, std::string_view host);

} // namespace quillarby::desktop
