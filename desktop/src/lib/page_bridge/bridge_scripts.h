#pragma once
// The scripts the host runs in its pages: the bridge that defines `window.__QUILLARBY_HOST__`
// (injected at document start into the top frame of the program's own pages), and the calls
// that hand host events to the page's listeners.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace quillarby::desktop {

/// The platform's channels from a page to the host, each a JavaScript expression.
struct BridgeChannels {
    /// A function that sends a message text and answers a promise of the reply text (or
    /// nothing when the channel is missing).
    std::string post;
    /// A function the page calls once when it first shows content (or nothing).
    std::string post_painted = "undefined";
};

/// The bridge script for the window `label` over the platform's `channels`. The label is
/// written in as ASCII-only JSON.
std::string page_bridge_script(std::string_view label, const BridgeChannels& channels);

/// The script that hands `event` with `payload` to the page's listeners. The event name and
/// payload are written as ASCII-only JSON, so no text of theirs can end the call early.
std::string event_delivery_script(std::string_view event, const nlohmann::json& payload);

} // namespace quillarby::desktop
