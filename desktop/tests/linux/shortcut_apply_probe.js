// Runs in the main page (test build's page probe). First start: the first-run overlay shows the
// panel and closes with its own button; then the Shortcuts tab records Alt+K for the toggle
// command through the capture mode and applies it.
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
// Tells the shell a screen worth a screenshot is up, then leaves it up a moment.
const pauseFor = async (step) => {
  await window.__QUILLARBY_HOST__.invoke('write_text_file', { path: `probe-step-${step}`, contents: step });
  await sleep(2500);
};
const toasts = [];
window.addEventListener('quillarby:toast', (event) => toasts.push(event.detail?.message));
const seen = {};

const firstRun = await waitFor('the first-run panel', () => document.querySelector('.ds-settings-page.bridge-setup-page'));
seen.firstRunHeading = firstRun.querySelector('h2')?.textContent;
seen.firstRunButton = firstRun.querySelector('.preferences-footer button')?.textContent;
await pauseFor('first-run');
firstRun.querySelector('.preferences-footer button').click();
await waitFor('the first-run panel to close', () => !document.querySelector('.prefs-window-overlay'));

window.dispatchEvent(new Event('quillarby:open-prefs'));
await waitFor('the loaded panel', () => document.querySelector('.preferences-card[aria-busy="false"]'));
[...document.querySelectorAll('.preferences-tab')].find((button) => button.textContent.includes('Shortcuts')).click();
const key = await waitFor('the toggle row', () => document.querySelector('[data-command="app.window.toggleVisibility"] .shortcut-key'));
seen.before = key.textContent;
key.click();
await pauseFor('recording');
window.dispatchEvent(new KeyboardEvent('keydown', { key: 'k', code: 'KeyK', altKey: true, bubbles: true, cancelable: true }));
await waitFor('the recorded chord', () => key.textContent === 'Alt+K');
document.querySelector('.preferences-footer .preferences-primary').click();
await waitFor('the Apply toast', () => toasts.length > 0);
seen.toasts = toasts;
seen.status = await window.__QUILLARBY_HOST__.invoke('get_shell_status');
await pauseFor('applied');
// Nothing is left to apply, so Cancel closes without asking.
document.querySelector('.preferences-footer .preferences-secondary').click();
await waitFor('the panel to close', () => !document.querySelector('.prefs-window-overlay'));
return JSON.stringify(seen);
