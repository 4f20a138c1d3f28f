#pragma once
// The tray icon as the platform offers it: built once with its settings, it reports every
// pointer event of the icon to one handler on the UI thread.

#include "app_context.h"
#include "host_types.h"

#include <functional>
#include <optional>
#include <string>

namespace quillarby::desktop {

enum class TrayIconEventKind { click, double_click, enter, move, leave };
enum class TrayMouseButton { left, right, middle };
enum class TrayButtonState { up, down };

/// One pointer event of the tray icon. `button` and `state` mean something for clicks (a double
/// click has no state); the position is the pointer's, in physical screen pixels.
struct TrayIconEvent {
    TrayIconEventKind kind = TrayIconEventKind::move;
    TrayMouseButton button = TrayMouseButton::left;
    TrayButtonState state = TrayButtonState::up;
    ScreenPoint position;
};

struct TrayIconSettings {
    std::string id;
    std::string tooltip;
    /// The picture (RGBA rows); none: the platform shows the icon without one.
    std::optional<WindowIcon> icon;
};

class TrayIcon {
public:
    using EventHandler = std::function<void(const TrayIconEvent&)>;
    virtual ~TrayIcon() = default;
    /// Builds the icon, with no menu of its own, and sends its events to `handler` from then on.
    /// The icon lives until the process ends. Call once, on the UI thread.
    virtual Result<> build(const TrayIconSettings& settings, EventHandler handler) = 0;
};

} // namespace quillarby::desktop
