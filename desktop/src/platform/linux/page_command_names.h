#pragma once
// The pages call the framework's and plug-ins' operations by their wire names
// ("plugin:window|show"); the host core knows them by their grant keys ("window:show"). Names of
// the program's own commands pass unchanged.

#include <string>
#include <string_view>

namespace quillarby::desktop::linux_host {

/// The core's name for a page's command name.
std::string core_command_name(std::string_view page_name);

} // namespace quillarby::desktop::linux_host
