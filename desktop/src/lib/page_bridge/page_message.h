#pragma once
// The messages the page bridge sends to the host: `{"command": text, "args": object or null}`.

#include "result.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace quillarby::desktop {

/// One command call decoded from a bridge message.
struct PageCall {
    std::string command;
    /// An object, or null for no arguments.
    nlohmann::json args;
};

/// Decodes a message of the bridge; the error text the page receives otherwise.
Result<PageCall> parse_page_call(std::string_view message);

} // namespace quillarby::desktop
