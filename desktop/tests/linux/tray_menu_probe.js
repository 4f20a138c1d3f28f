// Runs in the tray menu's page on every load (test build's tray probe), over the tray page: a
// small opaque panel of rows that calls the tray commands as the page does, with a layout the test
// knows. The test defines LOG_PATH before this text; the probe writes what it saw there (JSON).
const host = window.__QUILLARBY_HOST__;
const rowHeight = 45;
const padding = 10;
const log = { loadedAt: Date.now(), readyAt: null, opens: [], closes: 0, actions: [], heights: [] };
const save = () => host.invoke('write_text_file', { path: LOG_PATH, contents: JSON.stringify(log) }).catch(() => {});

const root = document.getElementById('tray-root');
if (root) root.style.display = 'none';
document.documentElement.style.background = 'transparent';
document.body.style.margin = '0';
document.body.style.background = 'transparent';

const panel = document.createElement('div');
Object.assign(panel.style, {
  boxSizing: 'border-box', padding: `${padding}px 0`, background: 'rgb(32, 96, 160)',
  color: 'white', font: '16px sans-serif', display: 'none',
});
document.body.appendChild(panel);

const extra = document.createElement('div');
Object.assign(extra.style, { height: '100px', display: 'none', background: 'rgb(24, 72, 120)' });

const act = (action, itemId, itemLabel) => {
  const entry = { action, itemId: itemId ?? null };
  host.invoke('tray_menu_action', { action, itemId: itemId ?? null, itemLabel: itemLabel ?? null })
    .then((answer) => { entry.answer = answer; }, (error) => { entry.error = String(error?.message ?? error); })
    .then(() => { log.actions.push(entry); save(); });
};
const reportHeight = () => {
  const height = panel.getBoundingClientRect().height;
  log.heights.push(height);
  return height;
};

const rows = [
  ['Chat 7 · Drums', () => act('chat', '7', 'Drums')],
  ['Sounds', () => act('module', 'sound_library', null)],
  ['More', () => {
    extra.style.display = extra.style.display === 'none' ? 'block' : 'none';
    host.invoke('tray_menu_set_height', { height: reportHeight() }).then(save, save);
  }],
  ['Exit', () => act('exit', null, null)],
];
rows.forEach(([label, onChoose], index) => {
  const row = document.createElement('div');
  row.textContent = label;
  row.dataset.row = String(index);
  Object.assign(row.style, { height: `${rowHeight}px`, lineHeight: `${rowHeight}px`, padding: '0 16px', cursor: 'default' });
  row.addEventListener('click', onChoose);
  panel.appendChild(row);
  if (label === 'More') panel.appendChild(extra);
});

// The tray page under the probe still reports its own heights, whenever its data arrive; while the
// panel shows and the window has another height, the panel's is reported again (not logged), so
// the panel wins whatever the order.
setInterval(() => {
  if (panel.style.display === 'none') return;
  const height = panel.getBoundingClientRect().height;
  if (height > 0 && Math.abs(window.innerHeight - height) > 1) host.invoke('tray_menu_set_height', { height }).catch(() => {});
}, 150);

// The panel shows on "tray-menu-open"; two animation frames later it has been painted.
host.listen('tray-menu-open', () => {
  const heard = Date.now();
  panel.style.display = 'block';
  requestAnimationFrame(() => requestAnimationFrame(() => {
    log.opens.push({ heard, painted: Date.now() });
    save();
  }));
});
host.listen('tray-menu-close', () => {
  panel.style.display = 'none';
  extra.style.display = 'none';
  log.closes += 1;
  save();
});

panel.style.display = 'block';
const height = reportHeight();
panel.style.display = 'none';
await host.invoke('tray_menu_ready', { height });
log.readyAt = Date.now();
await save();
return null;
