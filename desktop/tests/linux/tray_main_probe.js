// Runs in the main page (test build's page probe): records the tray menu's choices as the main
// page receives them ("tray-menu-action" and the chat it then opens) and the module it shows.
// The test defines LOG_PATH before this text; the probe writes what it saw there (JSON).
const host = window.__QUILLARBY_HOST__;
const log = { actions: [], openedChats: [], module: null };
const activeModule = () => document.querySelector('.ds-module-cache')?.getAttribute('data-active-module') ?? null;
const save = () => {
  log.module = activeModule();
  return host.invoke('write_text_file', { path: LOG_PATH, contents: JSON.stringify(log) }).catch(() => {});
};
// Written once the page has had time to act on what came in.
const saveSoon = () => setTimeout(save, 400);
host.listen('tray-menu-action', (payload) => { log.actions.push(payload); saveSoon(); });
window.addEventListener('quillarby:open-chat', (event) => { log.openedChats.push(event.detail); saveSoon(); });
await save();
return 'listening';
