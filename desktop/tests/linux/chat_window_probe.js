// Runs in the main page (test build's page probe): drives the chat window through
// "open_chat_window" and the chat page's probe, and reports what the chat page saw at each step.
const host = window.__QUILLARBY_HOST__;
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const replies = new Map();
host.listen('chat-probe-reply', (payload) => replies.set(payload.id, payload));
let sequence = 0;

async function ask(action, extra = {}, limitMs = 30000) {
  const id = ++sequence;
  await host.invoke('plugin:event|emit_to', { target: 'chat', event: 'chat-probe', payload: { action, id, ...extra } });
  for (let waited = 0; waited < limitMs && !replies.has(id); waited += 50) await pause(50);
  return replies.get(id) ?? { id, missing: action };
}

const out = {};
try {
  // The chat page loads hidden after the main page: ask until its probe answers.
  let initial;
  for (let waited = 0; waited < 30000 && !initial?.width; waited += 500) initial = await ask('state', {}, 500);

  out.initial = initial;
  out.opened = { answer: await host.invoke('open_chat_window'), ...(await ask('wait')) };
  await ask('type', { text: 'a draft kept while hidden' });
  out.closed = await ask('close');
  out.reopened = { answer: await host.invoke('open_chat_window'), ...(await ask('wait')) };
  await host.invoke('plugin:window|minimize', { label: 'chat' });
  out.minimized = await ask('wait');
  out.restored = { answer: await host.invoke('open_chat_window'), ...(await ask('wait')) };

  // A chat started in the chat window, then shown in the main window by its add-to-chat button.
  // The main window shows another module first, so only the request can bring the chat up.
  const sent = await ask('send', { text: 'heavy door slam with a long tail' });
  out.chatTitle = sent.title;
  [...document.querySelectorAll('button')].find((button) => button.textContent.trim() === 'Sounds')?.click();
  const shownChatTitle = () => {
    const title = document.querySelector('.chat-panel-title');
    return title && title.checkVisibility() ? title.textContent : null;
  };
  for (let waited = 0; waited < 5000 && shownChatTitle() !== null; waited += 50) await pause(50);
  out.mainBefore = shownChatTitle();
  await ask('addToChat');
  let mainTitle = null;
  for (let waited = 0; waited < 15000; waited += 100) {
    mainTitle = shownChatTitle();
    if (mainTitle === sent.title) break;
    await pause(100);
  }
  out.mainTitle = mainTitle;
} catch (error) {
  out.error = String(error?.message ?? error);
}
return JSON.stringify(out);
