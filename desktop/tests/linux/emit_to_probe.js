// Runs in the main page (test build's page probe): events sent to one window with
// "event:emit_to" reach that window's page only; "event:emit" reaches every page.
const host = window.__QUILLARBY_HOST__;
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const pings = [];
const pongs = [];
host.listen('probe-ping', (payload) => pings.push(payload));
host.listen('probe-pong', (payload) => pongs.push(payload));

// The chat page starts after the main page has painted: ping it until its probe answers.
let sequence = 0;
for (let waited = 0; waited < 30000 && pongs.length === 0; waited += 250) {
  await host.invoke('plugin:event|emit_to', { target: 'chat', event: 'probe-ping', payload: ++sequence });
  await pause(250);
}
const out = { chatAnswered: pongs.length > 0, pingsSeenByMain: pings.length };
await pause(300);

// Sent to the tray menu only: neither the main page nor the chat page sees it.
pongs.length = 0;
await host.invoke('plugin:event|emit_to', { target: 'tray-menu', event: 'probe-ping', payload: 'tray' });
await pause(500);
out.toTrayMenu = { main: pings.length, chatAnswers: pongs.length };

// Sent to the chat page: only the chat page answers, the main page sees no ping.
await host.invoke('plugin:event|emit_to', { target: 'chat', event: 'probe-ping', payload: 'chat' });
for (let waited = 0; waited < 5000 && pongs.length === 0; waited += 50) await pause(50);
await pause(300);
out.toChat = { main: pings.length, pongs: pongs.slice() };

// Sent to every page: both see it.
pongs.length = 0;
await host.invoke('plugin:event|emit', { event: 'probe-ping', payload: 'all' });
for (let waited = 0; waited < 5000 && pongs.length === 0; waited += 50) await pause(50);
await pause(300);
out.toAll = { main: pings.slice(), pongs: pongs.slice() };
return JSON.stringify(out);
