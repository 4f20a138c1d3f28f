// Runs in the main page (test build's page probe): brings the chat window up, as a page does.
const host = window.__QUILLARBY_HOST__;
for (const action of ['unminimize', 'show', 'set_focus']) {
  await host.invoke(`plugin:window|${action}`, { label: 'chat' });
}
return 'shown';
