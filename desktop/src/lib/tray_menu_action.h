#pragma once
// The `tray_menu_action` command: a choice made in the tray menu. The menu closes first; then
// "exit" ends the program (the main window's geometry saved, the sidecar stopped, exit code 0),
// and every other accepted choice brings the main window forward and goes to its page as the
// event `tray-menu-action`. Actions and ids are matched byte for byte; a refused choice answers
// "Invalid tray menu action" with the menu closed and the main window untouched.

#include "command.h"
#include "host_seams.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace quillarby::desktop {

class HostCore;

inline constexpr std::string_view kInvalidTrayMenuAction = "Invalid tray menu action";
inline constexpr std::string_view kTrayMenuActionEvent = "tray-menu-action";

struct TrayMenuActionArguments {
    std::string action;
    std::optional<std::string> item_id;
    std::optional<std::string> item_label;
};
void from_json(const nlohmann::json& args, TrayMenuActionArguments& out);

/// The text of an unsigned 64-bit decimal number other than 0: one leading plus sign allowed,
/// then ASCII digits only (leading zeros allowed), at most 18446744073709551615.
bool is_positive_id(std::string_view text);

/// One of the program's five module ids, exactly.
bool is_tray_module_id(std::string_view text);

/// The exit entry.
struct TrayMenuExit {};
/// What the main page receives: `action`, then `itemId` and `itemLabel` where the action carries
/// them (never null for a key it does not carry), keys in byte order.
using TrayMenuActionPayload = nlohmann::json;
using TrayMenuChoice = std::variant<TrayMenuExit, TrayMenuActionPayload>;

/// The choice the arguments make, or "Invalid tray menu action".
Result<TrayMenuChoice> choose_tray_menu_action(const TrayMenuActionArguments& args);

/// The command's body: closes the menu, then acts on the choice.
CommandResult tray_menu_action(HostCore& core, TrayMenuService& tray,
                               const TrayMenuActionArguments& args);

/// Installs the body as the command `tray_menu_action` of `core`.
void register_tray_menu_action(HostCore& core, TrayMenuService& tray);

} // namespace quillarby::desktop
