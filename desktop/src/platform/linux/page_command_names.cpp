/*
 * Turns a page's wire name into the core's grant key by dropping the prefix, replacing the bar
 * with a colon and then applying the rename table.
 */
#include "page_command_names.h"

#include <array>
#include <utility>

namespace quillarby::desktop::linux_host {
namespace {

// Wire names whose operation has another name in the grant.
constexpr std::array<std::pair<std::string_view, std::string_view>, 1> kRenamed{{
    {"window:get_all_windows", "window:list_windows"},
}};

} // namespace

std::string core_command_name(std::string_view page_name) {
    constexpr std::string_view prefix = "plugin:";
    if (page_name.substr(0, prefix.size()) != prefix) {
        return std::string(page_name);
    }
    const auto rest = page_name.substr(prefix.size());
    const auto bar = rest.find('|');
    // Without a bar, or with an empty side as in "plugin:|show" or "plugin:window|", the name
    // passes unchanged.
    if (bar == std::string_view::npos || bar == 0 || bar + 1 == rest.size()) {
        return std::string(page_name);
    }
    std::string name = std::string(rest.substr(0, bar)) + ":" + std::string(rest.substr(bar + 1));
    // "plugin:window|get_all_windows" is "window:get_all_windows" by now and leaves as
    // "window:list_windows".
    for (const auto& [wire, core] : kRenamed) {
        if (name == wire) {
            return std::string(core);
        }
    }
    return name;
}

} // namespace quillarby::desktop::linux_host
