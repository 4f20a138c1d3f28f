// Runs in the main page (test build's page probe): raw bridge messages that a hostile page could
// post, each answered, and the bridge still working afterwards.
const channel = window.webkit.messageHandlers.quillarby;
const outcome = async (message) => {
  try {
    return { answered: await channel.postMessage(message) };
  } catch (failure) {
    return { refused: failure instanceof Error ? failure.message : String(failure) };
  }
};
const depth = 1000000;
const out = {};
out.deepMessage = await outcome(
  '{"command":"get_shell_status","args":{"a":' + '['.repeat(depth) + ']'.repeat(depth) + '}}');
out.longName = await outcome(JSON.stringify({ command: 'x'.repeat(5 * 1024 * 1024), args: null }));
out.shellStatus = JSON.stringify(await window.__QUILLARBY_HOST__.invoke('get_shell_status'));
return JSON.stringify(out);
