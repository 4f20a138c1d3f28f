// Runs in the chat page (test build's chat probe): acts on the page as the user would when the main
// page's probe asks ("chat-probe" events) and answers each request with the page's state
// ("chat-probe-reply" to the main window).
const host = window.__QUILLARBY_HOST__;
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const composer = () => document.querySelector('.chat-composer-input');

function state(extra = {}) {
  return {
    width: window.innerWidth,
    height: window.innerHeight,
    visibility: document.visibilityState,
    focused: document.hasFocus(),
    draft: composer()?.value ?? null,
    title: document.querySelector('.chat-panel-title')?.textContent ?? null,
    ...extra,
  };
}

function typeInto(text) {
  const input = composer();
  Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(input, text);
  input.dispatchEvent(new Event('input', { bubbles: true }));
}

const buttonWithText = (text) => [...document.querySelectorAll('button')].find((button) => button.textContent.trim() === text);

async function act({ action, text, id }) {
  if (action === 'type') typeInto(text);
  if (action === 'close') {
    document.querySelector('button[aria-label="Close window"]').click();
    await pause(600);
  }
  if (action === 'send') {
    typeInto(text);
    await pause(50);
    composer().dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    // Sent once the chat exists and the sessions list has its title.
    const ready = () => buttonWithText('Add to chat')?.disabled === false && document.querySelector('.chat-panel-title')?.textContent === text;
    for (let waited = 0; waited < 30000 && !ready(); waited += 100) await pause(100);
  }
  if (action === 'addToChat') buttonWithText('Add to chat').click();
  if (action === 'wait') await pause(600);
  await host.invoke('plugin:event|emit_to', { target: 'main', event: 'chat-probe-reply', payload: state({ id }) });
}

host.listen('chat-probe', (payload) => {
  void act(payload);
});
return 'listening';
