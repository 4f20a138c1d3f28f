// Runs in the main page (test build's page probe), after the test script has put `config` in
// front of it: { stageFile, chosen, expectedFiles }. It opens the sound library, tells the script
// it is ready for the drop, answers the database choice with `chosen` and waits until that
// database holds the imported sounds. Resolves with everything it saw.
const host = window.__QUILLARBY_HOST__;
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const stage = (text) => host.invoke('write_text_file', { path: config.stageFile, contents: text });
async function until(check, limit = 400) {
  for (let i = 0; i < limit; i += 1) {
    const value = await check();
    if (value) return value;
    await pause(125);
  }
  return null;
}

const endpoint = await until(() => host.invoke('get_sidecar_endpoint'));
if (!endpoint) return JSON.stringify({ error: 'no sidecar endpoint' });
const api = async (path) => (await fetch(`http://127.0.0.1:${endpoint.port}${path}`, { headers: { Authorization: `Bearer ${endpoint.token}` } })).json();

// The sound library button of the primary navigation, pressed until its module shows.
await until(() => {
  if (document.querySelector('.ds-module-cache')?.getAttribute('data-active-module') === 'sound_library') return true;
  const buttons = [...document.querySelectorAll('.ds-primary-nav button')];
  buttons.find((button) => /Sounds|声音/.test(button.textContent ?? ''))?.click();
  return false;
});
await until(async () => ((await api('/sound-library/databases')).databases ?? []).length >= 2);
const out = { activeModule: document.querySelector('.ds-module-cache')?.getAttribute('data-active-module'), drags: [] };
host.listen('drag-enter', (payload) => out.drags.push(['enter', payload?.paths]));
host.listen('drag-drop', (payload) => {
  out.drags.push(['drop', payload?.paths]);
  void stage(`dropped ${JSON.stringify(payload?.paths)}`);
});
await stage('ready');

const choice = await until(() => document.querySelector('[aria-label="Choose import database"]'), 240);
if (!choice) out.toast = document.querySelector('.ds-toast')?.textContent ?? null;
out.choiceShown = Boolean(choice);
if (choice) {
  const buttons = [...choice.querySelectorAll('.sound-import-choice-list button')];
  out.offered = buttons.map((button) => button.querySelector('span')?.textContent);
  buttons.find((button) => button.querySelector('span')?.textContent === config.chosen)?.click();
}
out.importTitle = (await until(() => document.querySelector('section.sound-import-window .sound-import-title')))?.textContent ?? null;
const chosen = !choice ? null : await until(async () => {
  const { databases } = await api('/sound-library/databases');
  const database = databases.find((entry) => entry.name === config.chosen);
  return database && database.asset_count >= config.expectedFiles ? database : null;
});
out.chosenCount = chosen?.asset_count ?? null;
await stage('done');
return JSON.stringify(out);
