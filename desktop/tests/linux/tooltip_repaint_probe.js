// Runs in the main page (test build's page probe): covers the page with one flat grey layer that
// holds a titled box at 100, 100 (200 × 100), for the test to hover and leave.
const layer = document.createElement('div');
layer.style.cssText = 'position:fixed;inset:0;z-index:2147483647;background:#808080;';
const box = document.createElement('div');
box.title = 'Probe tooltip with a few words';
box.style.cssText = 'position:absolute;left:100px;top:100px;width:200px;height:100px;background:#808080;';
layer.append(box);
document.body.append(layer);
await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
return 'ready';
