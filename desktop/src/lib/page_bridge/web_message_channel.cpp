/*
 * Holds the page half of the framed channel as a JavaScript expression that runs once and yields
 * the post function. Ids start at 1, and each call is stored as pending before it is sent, so its
 * reply can find it. An entry is removed before its promise settles, which makes a second reply
 * with that id a no-op. A send that throws removes its entry too.
 */
#include "page_bridge/web_message_channel.h"

namespace quillarby::desktop {

namespace {

// Kept as the page first had them: a page that replaces JSON or the channel's functions later
// does not change the bridge.
constexpr const char* kWebMessagePost = R"JS((function () {
  var webview = window.chrome && window.chrome.webview;
  if (!webview || typeof webview.postMessage !== 'function') return undefined;
  var send = webview.postMessage.bind(webview);
  var stringify = JSON.stringify;
  var pending = new Map();
  var nextId = 1;
  webview.addEventListener('message', function (event) {
    var frame = event.data;
    if (!frame || typeof frame !== 'object' || typeof frame.id !== 'number') return;
    var call = pending.get(frame.id);
    if (!call) return;
    pending.delete(frame.id);
    if (frame.ok === true && typeof frame.reply === 'string') call.resolve(frame.reply);
    else call.reject(typeof frame.error === 'string' ? frame.error : 'The host sent no reply');
  });
  return function (message) {
    return new Promise(function (resolve, reject) {
      var id = nextId++;
      pending.set(id, { resolve: resolve, reject: reject });
      try {
        send(stringify({ id: id, message: message }));
      } catch (failure) {
        pending.delete(id);
        reject(failure instanceof Error ? failure.message : String(failure));
      }
    });
  };
})())JS";

} // namespace

const BridgeChannels& web_message_channels() {
    // Built on the first call and shared afterwards; post_painted keeps its default, "undefined".
    static const BridgeChannels channels{kWebMessagePost};
    return channels;
}

} // namespace quillarby::desktop
