#pragma once
// The names of the framework's operations: pages call them by their wire names
// ("plugin:window|show"), grants and the core know them by their operation names
// ("window:show"). Names of the program's own commands are the same on both sides.

#include <string>
#include <string_view>

namespace quillarby::desktop {

/// The core's name for a page's command name. Malformed wire names pass unchanged, so that
/// the dispatcher refuses them as unknown.
std::string operation_name(std::string_view page_name);

/// The page's wire name of an operation ("window:list_windows" → "plugin:window|get_all_windows");
/// any other name unchanged.
std::string page_command_name(std::string_view operation);

} // namespace quillarby::desktop
