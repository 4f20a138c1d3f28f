// Runs in the main page (test build's page probe) and reports what the page saw.
const host = window.__QUILLARBY_HOST__;
const failureOf = async (command, args) => {
  try {
    await host.invoke(command, args);
    return { accepted: true };
  } catch (failure) {
    return { type: typeof failure, text: failure };
  }
};
const out = { windowLabel: host.windowLabel };

// The workbench replaces the start-up loader: titlebar, navigation and footer are on the page.
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
for (let waited = 0; waited < 10000 && document.getElementById('startup-loader'); waited += 100) await pause(100);
out.workbench = {
  loaderGone: document.getElementById('startup-loader') === null,
  titlebar: document.querySelector('.ds-titlebar') !== null,
  navigation: document.querySelector('.ds-primary-nav') !== null,
  footer: document.querySelector('.ds-runtime-status') !== null,
};
out.shellStatus = JSON.stringify(await host.invoke('get_shell_status'));
out.windows = await host.invoke('plugin:window|get_all_windows');
out.notGranted = await failureOf('plugin:window|set_size', { label: 'main', value: { Physical: { width: 10, height: 10 } } });
out.shortcutNotGranted = await failureOf('plugin:global-shortcut|register', { shortcuts: ['Control+K'] });
out.fileUrlOutsideScope = await failureOf('plugin:opener|open_url', { url: 'file:///etc/passwd' });
out.taskCommandError = await failureOf('send_feedback', { kind: 'not-a-kind', subject: '', message: '' });
out.ownCommandError = await failureOf('write_text_file', { path: '/nonexistent-folder/x.txt', contents: 'x' });

const violations = [];
document.addEventListener('securitypolicyviolation', (event) => {
  violations.push({ directive: event.effectiveDirective, blocked: event.blockedURI });
});
out.fetchLocalhostName = await fetch('http://localhost:9/forbidden').then(() => 'loaded', (failure) => String(failure));
await new Promise((resolve) => setTimeout(resolve, 300));
out.violations = violations;

let received = 'nothing';
const stop = host.listen('probe-echo', (payload) => { received = payload; });
await host.invoke('plugin:event|emit', { event: 'probe-echo', payload: { text: '</script>\u2028");alert(1)//' } });
await new Promise((resolve) => setTimeout(resolve, 300));
out.echo = received;
stop();
received = 'nothing';
await host.invoke('plugin:event|emit', { event: 'probe-echo', payload: 2 });
await new Promise((resolve) => setTimeout(resolve, 300));
out.afterUnlisten = received;
// The chat window brought forward the way a page does it for another window.
out.showChat = [];
for (const action of ['unminimize', 'show', 'set_focus']) {
  out.showChat.push(await host.invoke(`plugin:window|${action}`, { label: 'chat' }));
}
out.unknownWindow = await failureOf('plugin:window|show', { label: 'nope' });
return JSON.stringify(out);
