/*
 * Fills in the fixed settings of the tray menu's window and returns them; no window is created
 * here.
 */
#include "tray_menu_window.h"

namespace quillarby::desktop {

WindowDefinition tray_menu_window_definition() {
    WindowDefinition definition;
    definition.label = std::string(kTrayMenuWindowLabel);
    definition.page = "tray.html";
    definition.title = "Quillarby";
    // Same numbers as kTrayMenuWidth and kTrayMenuInitialHeight in tray_menu_geometry.h, so change
    // them together.
    definition.size = LogicalSize{288, 360};
    definition.resizable = false;
    definition.visible = false;
    definition.transparent = true;
    definition.decorations = false;
    definition.always_on_top = true;
    definition.skip_taskbar = true;
    return definition;
}

} // namespace quillarby::desktop
