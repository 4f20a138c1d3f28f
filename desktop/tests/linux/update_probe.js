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
async function openMenu() {
  if (menu()) return;
  await waitFor(() => document.querySelector('button[aria-label="Open menu"]'), 'the menu button');
  document.querySelector('button[aria-label="Open menu"]').click();
  await waitFor(menu, 'the app menu');
}
async function closeMenu() {
  if (menu()) document.querySelector('button[aria-label="Open menu"]').click();
  await waitFor(() => !menu(), 'the app menu to close');
}
const statusEntry = () => menu().querySelector('.ds-update-menu-status');
const lastPhase = () => (statuses.length ? statuses[statuses.length - 1].phase : 'idle');
const settled = (phases) => () => phases.includes(lastPhase());

async function statusText() {
  await openMenu();
  const text = statusEntry().textContent;
  await closeMenu();
  return text;
}

const out = [];
await waitFor(() => document.querySelector('button[aria-label="Open menu"]'), 'the main page');
for (const scenario of config.scenarios) {
  await host.invoke('write_text_file', { path: config.manifestPath, contents: scenario.manifest });
  const first = statuses.length;
  const result = { name: scenario.name };
  await openMenu();
  const checkEntry = [...menu().querySelectorAll('[role="menuitem"]')].find((entry) => /Check for updates/.test(entry.textContent));
  checkEntry.click();
  await waitFor(() => statuses.length > first && settled(['available', 'error', 'current', 'unpublished'])(), 'the check');
  result.afterCheck = await statusText();
  if (lastPhase() === 'available') {
    await openMenu();
    statusEntry().click();
    await waitFor(settled(['current', 'error']), 'the download and install');
    result.afterInstall = await statusText();
  }
  result.statuses = statuses.slice(first);
  out.push(result);
}
channel.close();
// The menu stays open on the last status for the test's screenshot.
await openMenu();
return JSON.stringify(out);
