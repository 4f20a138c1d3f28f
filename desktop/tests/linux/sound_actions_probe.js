// Runs in the main page (test build's page probe), after the test script has put `config` in
// front of it: { names, stageFile }. It opens the sound library; with Mono on, it selects the first two sounds and sends them
// to a folder through the row menu (the test script answers the folder dialog), then reveals the
// first sound through the row menu. Resolves with the toasts and the names it acted on.
const host = window.__QUILLARBY_HOST__;
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const stage = (text) => host.invoke('write_text_file', { path: config.stageFile, contents: text });
const rowSelector = 'tbody.sound-table-body tr.sound-asset-drag-source';

async function waitFor(what, find, seconds = 60) {
  for (let waited = 0; waited < seconds * 10; waited += 1) {
    const found = find();
    if (found) return found;
    await pause(100);
  }
  throw new Error(`timed out waiting for ${what}: ${document.querySelectorAll('tr').length} rows, ${document.querySelector('[data-module="sound_library"]')?.textContent?.slice(0, 300)}`);
}

const rows = () => [...document.querySelectorAll(rowSelector)];
const nameOf = (row) => row.querySelector('td[data-column="name"]')?.textContent ?? '';
const selectedNames = () => rows().filter((row) => row.getAttribute('aria-selected') === 'true').map(nameOf);

function press(row, init = {}) {
  const box = row.getBoundingClientRect();
  const at = { bubbles: true, cancelable: true, clientX: box.left + 40, clientY: box.top + box.height / 2, ...init };
  row.dispatchEvent(new MouseEvent(init.button === 2 ? 'contextmenu' : 'click', at));
}

async function rowMenuItem(row, id) {
  press(row, { button: 2 });
  const item = await waitFor(`the row menu's ${id}`, () => document.querySelector(`.sound-row-menu button[data-id="${id}"]`), 10);
  item.click();
}

/** The text of the first toast that arrives containing `text`. */
const toast = (text, seconds) =>
  waitFor(`a toast with "${text}"`, () => [...document.querySelectorAll('.ds-toast')].map((node) => node.textContent).find((shown) => shown.includes(text)), seconds);

const out = {};
const buttonNamed = (selector, text) => [...document.querySelectorAll(selector)].find((button) => button.textContent.trim() === text);
// A first start offers the Bridge set-up; it is put off, as a user would, then the Sounds module opened.
await waitFor('the sound library open', () => {
  buttonNamed('button', 'Set up later')?.click();
  buttonNamed('.ds-primary-nav button', 'Sounds')?.click();
  return document.querySelector('.ds-module-frame.active[data-module="sound_library"]');
});
await waitFor('every sound', () => rows().length === config.names.length, 90);

// Mono applies once a sound is selected (the first row is, when the results are in).
await waitFor('a selected sound', () => selectedNames().length === 1);
const mono = await waitFor('the Mono check', () =>
  [...document.querySelectorAll('label.sound-transport-check')].find((label) => label.textContent.trim() === 'Mono')?.querySelector('input'),
);
if (!mono.checked) mono.click();
await waitFor('Mono on', () => mono.checked, 10);

const [first, second] = rows();
press(first);
press(second, { ctrlKey: true });
out.sent = await waitFor('two selected sounds', () => (selectedNames().length === 2 ? selectedNames() : null), 10);
await stage('sending');
await rowMenuItem(second, 'send-folder');
out.sendToast = await toast('Sent', 120);

const [revealed] = rows();
press(revealed);
out.revealed = await waitFor('one selected sound', () => (selectedNames().length === 1 ? selectedNames()[0] : null), 10);
await rowMenuItem(revealed, 'reveal-file');
out.revealToast = await toast('Revealed', 30);
await stage('done');
return JSON.stringify(out);
