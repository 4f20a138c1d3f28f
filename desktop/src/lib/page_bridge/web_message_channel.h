#pragma once
// The page side of the framed web-message channel (web_message.h): the bridge's `post` for a
// web view whose pages talk to the host through `window.chrome.webview`.

#include "page_bridge/bridge_scripts.h"

namespace quillarby::desktop {

/// The channels for the bridge script: `post` numbers each call, sends the frame
/// {"id", "message"} and settles the call's promise when the reply frame with its id arrives
/// (with the reply text, or rejected with the plain error text). Frames without a pending id
/// are ignored. Without the web view's channel `post` is undefined and the bridge stays absent.
const BridgeChannels& web_message_channels();

} // namespace quillarby::desktop
