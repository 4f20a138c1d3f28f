#pragma once
// The host bridge between the pages and the native side: the page script that defines
// `window.__QUILLARBY_HOST__`, the messages it sends, and the scripts that deliver host events.

#include "page_bridge/page_message.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <webkit2/webkit2.h>

namespace quillarby::desktop::linux_host {

/// True for a URI of the program's own origin (quillarby://localhost, any path).
bool is_app_origin_uri(std::string_view uri);

/// The bridge script for the window `label`: the page script with the label written in as JSON.
std::string page_bridge_script(std::string_view label);

/// Adds the bridge script to `content` for the top frame of the program's own pages, at document
/// start.
void install_page_bridge(WebKitUserContentManager* content, std::string_view label);

/// The bridge's messages are decoded by the portable core (page_bridge/page_message.h).
using desktop::PageCall;
using desktop::parse_page_call;

/// The script that hands `event` with `payload` to the page's listeners. The event name and
/// payload are written as ASCII-only JSON, so no text of theirs can end the call early.
std::string event_delivery_script(std::string_view event, const nlohmann::json& payload);

} // namespace quillarby::desktop::linux_host
