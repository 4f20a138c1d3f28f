// Runs in the main page (test build's page probe), after the test script has put `config` in
// front of it: { sources, destination, dragged, stageFile }. It copies the library's files with
// copy_files_to_directory, then starts a drag of `dragged` on each of two presses that the test
// script makes (the first dropped on another program's window, the second back on this window)
// and tells the script its stage through `stageFile`. Resolves with everything it saw.
const host = window.__QUILLARBY_HOST__;
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const settle = (promise) => promise.then((value) => ({ value }), (error) => ({ error: String(error) }));
const stage = (text) => host.invoke('write_text_file', { path: config.stageFile, contents: text });
const out = {};

// Copies: all sources, the first again (numbered), a file as destination, a missing argument.
out.copy = await settle(host.invoke('copy_files_to_directory', { paths: config.sources, destination: config.destination }));
out.copyAgain = await settle(host.invoke('copy_files_to_directory', { paths: config.sources.slice(0, 1), destination: config.destination }));
out.fileAsDestination = await settle(host.invoke('copy_files_to_directory', { paths: config.sources, destination: config.sources[0] }));
out.missingDestination = await settle(host.invoke('copy_files_to_directory', { paths: config.sources }));
out.emptyDrag = await settle(host.invoke('plugin:drag|start_drag', { item: [], mode: 'copy' }));

// The page's drag picture: 32 × 32 PNG.
const canvas = document.createElement('canvas');
canvas.width = 32;
canvas.height = 32;
const paint = canvas.getContext('2d');
paint.fillStyle = '#e07b39';
paint.fillRect(4, 4, 24, 24);
const picture = canvas.toDataURL('image/png');

const drops = [];
host.listen('drag-drop', (payload) => drops.push(payload));

// One drag, started by the next press on the page; gives what the page learnt of it.
function dragOnNextPress(name) {
  return new Promise((resolve) => {
    const onPress = async (event) => {
      window.removeEventListener('pointerdown', onPress, true);
      event.preventDefault();
      const channel = `probe-drag-${name}`;
      const events = [];
      const stop = host.listen(channel, (payload) => events.push(payload));
      const dropsBefore = drops.length;
      const reply = await settle(
        host.invoke('plugin:drag|start_drag', { item: [config.dragged], image: picture, mode: 'copy', onEvent: channel }),
      );
      // A drop on this window may come a moment after the drag's end.
      await pause(300);
      stop();
      const ownDrops = drops.slice(dropsBefore);
      const returned = ownDrops.some((drop) => drop.paths.length > 0 && drop.paths.every((path) => path === config.dragged));
      const dropped = events.some((payload) => payload.result === 'Dropped');
      resolve({
        reply,
        events: events.map((payload) => payload.result),
        eventsBeforeReply: events.length,
        ownDrops: ownDrops.map((drop) => drop.paths),
        outcome: dropped ? (returned ? 'returned' : 'dropped') : 'cancelled',
      });
    };
    window.addEventListener('pointerdown', onPress, true);
  });
}

const out_ = dragOnNextPress('out');
await stage('ready-out');
out.dragOut = await Promise.race([out_, pause(60000).then(() => ({ error: 'no drag' }))]);
const back = dragOnNextPress('back');
await stage('ready-back');
out.dragBack = await Promise.race([back, pause(60000).then(() => ({ error: 'no drag' }))]);
await stage('done');
return JSON.stringify(out);
