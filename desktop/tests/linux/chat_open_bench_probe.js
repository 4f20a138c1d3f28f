// Runs in the main page (test build's page probe) for the chat-open benchmark: fills a chat with
// 300 messages (150 turns through the sidecar's chat socket) and a small one, then RUNS times opens
// the small chat and then the big one, timing each open to its last message painted.
const runs = Number('__RUNS__');
const host = window.__QUILLARBY_HOST__;
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
let endpoint = null;
for (let attempt = 0; attempt < 400 && !endpoint; attempt += 1) {
  endpoint = await host.invoke('get_sidecar_endpoint');
  if (!endpoint) await pause(125);
}
if (!endpoint) return JSON.stringify({ error: 'no sidecar endpoint' });

const base64Url = (text) => btoa(String.fromCharCode(...new TextEncoder().encode(text))).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
const socket = new WebSocket(`ws://127.0.0.1:${endpoint.port}/ws/chat`, ['quillarby.v1', `quillarby.auth.${base64Url(endpoint.token)}`]);
await new Promise((resolve, reject) => {
  socket.onopen = resolve;
  socket.onerror = reject;
});
let waiting = null;
socket.onmessage = (message) => {
  const frame = JSON.parse(message.data);
  if (frame.event === 'session') waiting.chatId = frame.payload.chatId;
  if (frame.event === 'turn.done') waiting.resolve(waiting.chatId);
};
const turn = (chatId, text, index) =>
  new Promise((resolve) => {
    waiting = { resolve, chatId };
    socket.send(JSON.stringify({ type: 'send', chatId, text, mode: 'default', locale: 'en-US', clientTurnId: `bench-${index}`, databaseIds: null }));
  });

let big = null;
for (let index = 0; index < 150; index += 1) big = await turn(big, `request ${index} a layered impact with a metallic tail`, index);
const small = await turn(null, 'a short chat here', 'small');
socket.close();

const openChat = (chatId) => window.dispatchEvent(new CustomEvent('quillarby:open-chat', { detail: { chatId } }));
const timeOpen = (chatId) =>
  new Promise((resolve) => {
    const start = performance.now();
    openChat(chatId);
    const check = () => {
      const bubbles = document.querySelectorAll('.chat-user-bubble');
      const last = bubbles[bubbles.length - 1];
      if (last && last.textContent.startsWith('request 149 ') && last.closest('.chat-turn')?.querySelector('.chat-answer-text')) {
        requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - start), 0));
        return;
      }
      requestAnimationFrame(check);
    };
    requestAnimationFrame(check);
  });

const timings = [];
for (let run = 0; run < runs; run += 1) {
  openChat(small);
  for (let waited = 0; waited < 10000 && document.querySelector('.chat-user-bubble')?.textContent !== 'a short chat here'; waited += 20) await pause(20);
  timings.push(await timeOpen(big));
}
return JSON.stringify({ timings });
