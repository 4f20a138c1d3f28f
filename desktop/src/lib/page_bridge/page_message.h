#pragma once
// The messages that the pages send through the host bridge: {"command": text, "args": object or
// null}. Decoded here, apart from any platform, for every adapter's bridge.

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

/// Decodes a message of the bridge; the error text for a message that is not one JSON document
/// (nesting deeper than the program reads counts as such), names no command or carries
/// arguments that are not an object.
Result<PageCall> parse_page_call(std::string_view message);

} // namespace quillarby::desktop
