/*
 * Translates operation names between the pages' wire form and the core's form. Both directions
 * share one rename table whose entries use the colon form, so operation_name rebuilds the name
 * before its lookup and page_command_name does its lookup before splitting.
 */
#include "page_bridge/command_names.h"

#include <array>
#include <utility>

namespace quillarby::desktop {
namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

// The one table of operations whose wire name differs from its operation name beyond the
// "plugin:group|operation" form: wire name, operation name.
constexpr std::array<std::pair<std::string_view, std::string_view>, 1> kRenamed{{
    {"window:get_all_windows", "window:list_windows"},
}};

} // namespace

std::string operation_name(std::string_view page_name) {
    if (page_name.substr(0, kPluginPrefix.size()) != kPluginPrefix) {
        return std::string(page_name);
    }
    const auto rest = page_name.substr(kPluginPrefix.size());
    // Splits at the first bar; a later one stays in the operation part.
    const auto bar = rest.find('|');
    if (bar == std::string_view::npos || bar == 0 || bar + 1 == rest.size()) {
        return std::string(page_name);
    }
    // "plugin:window|get_all_windows" becomes "window:get_all_windows" here, which the table then
    // turns into "window:list_windows".
    std::string name = std::string(rest.substr(0, bar)) + ":" + std::string(rest.substr(bar + 1));
    for (const auto& [wire, operation] : kRenamed) {
        if (name == wire) {
            return std::string(operation);
        }
    }
    return name;
}

std::string page_command_name(std::string_view operation) {
    std::string_view name = operation;
    for (const auto& [wire, renamed] : kRenamed) {
        if (operation == renamed) {
            name = wire;
        }
    }
    const auto colon = name.find(':');
    // A name without a colon, or with nothing on one side of it, has no group and operation to
    // write.
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == name.size()) {
        return std::string(operation);
    }
    return std::string(kPluginPrefix) + std::string(name.substr(0, colon)) + "|" +
           std::string(name.substr(colon + 1));
}

} // namespace quillarby::desktop
