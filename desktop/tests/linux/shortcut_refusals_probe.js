// Runs in the main page (test build's page probe), after a restart with Alt+K saved: the same
// chord with other spacing is taken as it is; a chord applied while the sidecar fails its save
// is put back; a chord another X client holds is refused and nothing is saved.
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const waitFor = async (what, test, limit = 90000) => {
  const start = Date.now();
  for (;;) {
    const value = test();
    if (value) return value;
    if (Date.now() - start > limit) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
};
const host = window.__QUILLARBY_HOST__;
// Tells the shell a screen worth a screenshot is up, then leaves it up a moment.
const pauseFor = async (step) => {
  await window.__QUILLARBY_HOST__.invoke('write_text_file', { path: `probe-step-${step}`, contents: step });
  await sleep(2500);
};
const toasts = [];
window.addEventListener('quillarby:toast', (event) => toasts.push(event.detail?.message));
const seen = {};

const refusal = async (chord) => {
  try {
    await host.invoke('replace_global_shortcuts', { overrides: { 'app.window.toggleVisibility': [chord] } });
    return 'accepted';
  } catch (failure) {
    return failure;
  }
};
seen.wheel = await refusal('Alt+WheelDown');
seen.unknownKey = await refusal('Alt+Foo');
const spaced = await host.invoke('replace_global_shortcuts', { overrides: { 'app.window.toggleVisibility': ['Alt + KeyK'] } });
seen.spaced = spaced.globalShortcut;

// The first-run panel comes back when the last run ended before its dismissal reached the disk:
// once the sidecar's health has answered, close it if it is there.
await waitFor('the sidecar health', () => {
  const title = document.querySelector('[data-light="bridge"]')?.title;
  return title !== undefined && title !== 'Bridge: checking';
});
await sleep(500);
document.querySelector('.ds-settings-page.bridge-setup-page .preferences-footer button')?.click();
await waitFor('no first-run panel', () => !document.querySelector('.prefs-window-overlay'));
window.dispatchEvent(new Event('quillarby:open-prefs'));
await waitFor('the loaded panel', () => document.querySelector('.preferences-card[aria-busy="false"]'));
[...document.querySelectorAll('.preferences-tab')].find((button) => button.textContent.includes('Shortcuts')).click();
const key = await waitFor('the toggle row', () => document.querySelector('[data-command="app.window.toggleVisibility"] .shortcut-key'));
seen.before = key.textContent;

const applyChord = async (init, shown) => {
  key.click();
  window.dispatchEvent(new KeyboardEvent('keydown', { ...init, bubbles: true, cancelable: true }));
  await waitFor(`the recorded ${shown}`, () => key.textContent === shown);
  const count = toasts.length;
  document.querySelector('.preferences-footer .preferences-primary').click();
  await waitFor('the Apply toast', () => toasts.length > count && !document.querySelector('.preferences-footer .preferences-primary').textContent.includes('…'));
  return toasts.at(-1);
};
const shortcutsTabMarked = () => [...document.querySelectorAll('.preferences-tab')].find((b) => b.textContent.includes('Shortcuts')).textContent.includes('•');

seen.failedSave = await applyChord({ key: 'j', code: 'KeyJ', ctrlKey: true, altKey: true }, 'Ctrl+Alt+J');
seen.markedAfterFailedSave = shortcutsTabMarked();
seen.afterFailedSave = (await host.invoke('get_shell_status')).globalShortcut;
seen.refused = await applyChord({ key: 'g', code: 'KeyG', ctrlKey: true, altKey: true }, 'Ctrl+Alt+G');
seen.markedAfterRefusal = shortcutsTabMarked();
seen.afterRefusal = (await host.invoke('get_shell_status')).globalShortcut;
await pauseFor('refused');
// Back to the saved chord: nothing is left to apply, so Cancel closes without asking.
key.click();
window.dispatchEvent(new KeyboardEvent('keydown', { key: 'k', code: 'KeyK', altKey: true, bubbles: true, cancelable: true }));
await waitFor('the saved chord again', () => key.textContent === 'Alt+K' && !shortcutsTabMarked());
document.querySelector('.preferences-footer .preferences-secondary').click();
await waitFor('the panel to close', () => !document.querySelector('.prefs-window-overlay'));
return JSON.stringify(seen);
