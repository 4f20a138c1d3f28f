// Runs in the main page (test build's page probe), after the test script has put `config` in
// front of it: { manifestPath, scenarios: [{ name, manifest }] }. For each scenario it publishes
// the manifest, then works the main page's own app menu as a user would: "Check for updates",
// and when a release is offered, its "Download and install" entry. It records every update
// status the page announces on its broadcast channel and the menu's status text after each step.
const host = window.__QUILLARBY_HOST__;
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const statuses = [];
const channel = new BroadcastChannel('quillarby:updates-ui');
channel.onmessage = (message) => {
  if (message.data && message.data.type === 'status') statuses.push(message.data.value);
};

async function waitFor(condition, what, limitMs = 60000) {
  const started = Date.now();
  while (!condition()) {
    if (Date.now() - started > limitMs) throw new Error(`timed out waiting for ${what}`);
    await pause(50);
  }
}

const menu = () => document.querySelector('.ds-app-menu');
const menuButton = () => document.querySelector('button[aria-label="Open menu"]');
async function openMenu() {
  if (menu()) return;
  menuButton().click();
  await waitFor(menu, 'the app menu');
}
async function closeMenu() {
  if (menu()) menuButton().click();
  await waitFor(() => !menu(), 'the app menu to close');
}
const statusEntry = () => menu() && menu().querySelector('.ds-update-menu-status');
// The phase the open menu shows (its status entry's class), or "closed".
const shownPhase = () => {
  const entry = statusEntry();
  const match = entry && /\bis-([a-z]+)/.exec(entry.className);
  return match ? match[1] : 'closed';
};

// Every text the open menu's status entry shows, in order, without repeats.
let shown = [];
const observer = new MutationObserver(() => {
  const entry = statusEntry();
  if (entry && shown[shown.length - 1] !== entry.textContent) shown.push(entry.textContent);
});
observer.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });

const out = [];
await waitFor(menuButton, 'the main page');
for (const scenario of config.scenarios) {
  await host.invoke('write_text_file', { path: config.manifestPath, contents: scenario.manifest });
  const first = statuses.length;
  const result = { name: scenario.name };
  await openMenu();
  // "Check for Update", the entry just above the status.
  const checkEntry = statusEntry().previousElementSibling;
  result.checkEntry = checkEntry.textContent;
  checkEntry.click();
  // The check closes the menu; it opens again at once to follow the status.
  await waitFor(() => !menu(), 'the menu to close for the check');
  shown = [];
  await openMenu();
  await waitFor(() => ['available', 'error', 'current', 'unpublished'].includes(shownPhase()), `the check (${scenario.name}: ${shownPhase()})`);
  result.afterCheck = statusEntry().textContent;
  result.shownByCheck = shown;
  if (shownPhase() === 'available') {
    shown = [statusEntry().textContent];
    statusEntry().click();
    await waitFor(() => ['current', 'error'].includes(shownPhase()), `the download and install (${scenario.name}: ${shownPhase()})`);
    result.afterInstall = statusEntry().textContent;
    result.shownByInstall = shown;
  }
  await closeMenu();
  result.statuses = statuses.slice(first);
  out.push(result);
}
observer.disconnect();
channel.close();
// The menu stays open on the last status for the test's screenshot.
await openMenu();
return JSON.stringify(out);
