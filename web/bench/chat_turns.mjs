// Benchmark: chat turns in Chromium against the stand-in (demo library). Over N turns (default 50),
// the median and 95th percentile of the time from sending to the first streamed piece and to
// "turn.done", through the turn controller and through a bare WebSocket client sending the same
// turns (the floor). The stand-in streams its answers with a 4 ms pause between pieces.
// Needs the stand-in built. Usage: node bench/chat_turns.mjs [turns]
import { launchWithEndpoint, openProbePage, startSidecar, switchableEndpoint } from '../e2e/harness/index.mjs';
import { percentile } from './percentile.mjs';

const turns = Number(process.argv[2] ?? 50);
const queries = ['noise burst', 'chord major', 'stereo pad', 'sine sweep', 'clicks second'];
const texts = Array.from({ length: turns }, (_, i) => queries[i % queries.length]);

const row = (name, values) => `${name.padEnd(34)} median ${percentile(values, 0.5).toFixed(1).padStart(6)} ms   p95 ${percentile(values, 0.95).toFixed(1).padStart(6)} ms`;

let sidecar;
let browser;
try {
  sidecar = await startSidecar();
  browser = await launchWithEndpoint(switchableEndpoint(sidecar));
  const page = await openProbePage(browser.context, 'chatTurns', 'chatTurnsProbe');
  // One warm-up turn each, not counted.
  await page.evaluate((list) => window.chatTurnsProbe.bareTurns(list), texts.slice(0, 1));
  await page.evaluate((list) => window.chatTurnsProbe.controllerTurns(list), texts.slice(0, 1));
  const bare = await page.evaluate((list) => window.chatTurnsProbe.bareTurns(list), texts);
  const controller = await page.evaluate((list) => window.chatTurnsProbe.controllerTurns(list), texts);
  console.log(`${turns} turns each`);
  console.log(row('bare socket: first piece', bare.firstPiece));
  console.log(row('controller: first piece', controller.firstPiece));
  console.log(row('bare socket: turn.done', bare.done));
  console.log(row('controller: turn.done', controller.done));
} finally {
  await browser?.close();
  await sidecar?.stop();
}
