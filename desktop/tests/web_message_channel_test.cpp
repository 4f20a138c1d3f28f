// The page side of the framed web-message channel, run in Node against a stand-in for the web
// view's `window.chrome.webview`: call ids, replies in any order, errors, stray frames.

#include "page_bridge/web_message_channel.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

namespace quillarby::desktop {
namespace {

/// Runs `script` in Node (read from its standard input); its exit status.
int run_in_node(const std::string& script) {
    // The script arrives through the pipe, so no file is needed; CommonJS mode is what makes
    // `require` available to it.
    FILE* node = popen("node --input-type=commonjs -", "w");
    if (node == nullptr) {
        // An exit status lies between 0 and 255, so -1 cannot be mistaken for one.
        return -1;
    }
    std::fwrite(script.data(), 1, script.size(), node);
    // Closes the pipe, which tells Node that the script is complete, and then waits for it to end.
    const int status = pclose(node);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// CHANNEL and CHANNEL_TEXT are placeholders filled in by the test. The second call is answered
// before the first, and the extra frame for id 1 must not change its result. Without a web view on
// `window`, evaluating the channel must give undefined. A failed assertion rejects the async
// function, which exits with 1.
const char* const kStandInAndChecks = R"JS(
const assert = require('node:assert/strict');
const sent = [];
const listeners = [];
globalThis.window = {
  chrome: { webview: {
    postMessage(text) { sent.push(JSON.parse(text)); },
    addEventListener(type, listener) { if (type === 'message') listeners.push(listener); },
  } },
};
const deliver = (data) => listeners.forEach((listener) => listener({ data }));
const post = CHANNEL;
(async () => {
  assert.equal(typeof post, 'function');
  const first = post('{"command":"a"}');
  const second = post('{"command":"b"}');
  assert.deepEqual(sent, [{ id: 1, message: '{"command":"a"}' }, { id: 2, message: '{"command":"b"}' }]);
  deliver('not a frame');
  deliver({ id: 99, ok: true, reply: 'stray' });
  deliver({ id: 2, ok: false, error: 'Refused' });
  deliver({ id: 1, ok: true, reply: '{"x":1}' });
  deliver({ id: 1, ok: true, reply: 'late duplicate' });
  assert.equal(await first, '{"x":1}');
  await assert.rejects(second, (error) => error === 'Refused');
  const third = post('{}');
  deliver({ id: 3, ok: true });
  await assert.rejects(third, (error) => error === 'The host sent no reply');
  globalThis.window = {};
  assert.equal(eval(CHANNEL_TEXT), undefined);
})().catch((failure) => { console.error(failure); process.exit(1); });
)JS";

TEST(WebMessageChannel, NumbersCallsAndSettlesEachByItsReplyFrame) {
    const std::string channel = web_message_channels().post;
    std::string script = kStandInAndChecks;
    const auto replace = [&](const std::string& name, const std::string& text) {
        const auto at = script.find(name);
        ASSERT_NE(at, std::string::npos) << name;
        script.replace(at, name.size(), text);
    };
    // The longer name goes first because CHANNEL is also its beginning, so the later search cannot
    // land inside it. Dumped as JSON, the code becomes a string literal for `eval`; the second
    // replacement pastes it as an expression.
    replace("CHANNEL_TEXT", nlohmann::json(channel).dump());
    replace("CHANNEL", channel);
    EXPECT_EQ(run_in_node(script), 0);
}

} // namespace
} // namespace quillarby::desktop
