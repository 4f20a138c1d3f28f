// Benchmark: the time from opening a 300-message chat to its last message painted, in Chromium on
// the built main page against the stand-in (target: under 300 ms). Each run switches to a small
// chat first, then opens the big one; the first run reads the messages from the sidecar, later
// runs from the page's cache. Then the same in the Linux program under Xvfb (bench_chat_open.sh),
// when the program is built. Usage: node bench/chat_open.mjs [runs]
import { spawnSync } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchWithEndpoint, openWorkbench, startSidecar, switchableEndpoint } from '../e2e/harness/index.mjs';
import { bigChatTitle, smallChatTitle, timeChatOpenInPage, writeChatOpenSeed } from './chatOpenSeed.mjs';

const runs = Number(process.argv[2] ?? 10);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function sessionsOf(sidecar) {
  const answer = await fetch(`http://127.0.0.1:${sidecar.port}/chat/sessions`, { headers: { Authorization: `Bearer ${sidecar.token}` } });
  const body = await answer.json();
  return Array.isArray(body) ? body : body.sessions;
}

const folder = await mkdtemp(join(tmpdir(), 'quillarby-chat-open-'));
let sidecar;
let browser;
try {
  sidecar = await startSidecar({ library: null, args: [`--test-chat-seed=${await writeChatOpenSeed(folder)}`] });
  const sessions = await sessionsOf(sidecar);
  const big = sessions.find((session) => session.title === bigChatTitle);
  const small = sessions.find((session) => session.title === smallChatTitle);
  browser = await launchWithEndpoint(switchableEndpoint(sidecar));
  const page = await openWorkbench(browser.context, '/index.html?module=chat');
  await page.waitForSelector('.chat-composer-input');
  const timings = [];
  for (let run = 0; run < runs; run += 1) {
    await page.evaluate((chatId) => window.dispatchEvent(new CustomEvent('quillarby:open-chat', { detail: { chatId } })), small.id);
    await page.waitForFunction(() => document.querySelector('.chat-panel-title')?.textContent === 'Small chat');
    timings.push(await page.evaluate(timeChatOpenInPage, [big.id, 'request 149:']));
  }
  console.log(`Chromium: open a 300-message chat, last message painted`);
  console.log(`  first (from the sidecar)   ${timings[0].toFixed(1)} ms`);
  console.log(`  median of ${runs} runs         ${median(timings).toFixed(1)} ms   (max ${Math.max(...timings).toFixed(1)} ms; target < 300 ms)`);
} finally {
  await browser?.close();
  await sidecar?.stop();
  await rm(folder, { recursive: true, force: true });
}

const linuxBench = fileURLToPath(new URL('../../desktop/tests/linux/bench_chat_open.sh', import.meta.url));
const program = fileURLToPath(new URL('../../build/linux/desktop/quillarby_desktop', import.meta.url));
if (existsSync(linuxBench) && existsSync(program)) {
  const linux = spawnSync('bash', [linuxBench, String(runs)], { stdio: 'inherit' });
  process.exitCode = linux.status ?? 1;
} else {
  console.log('Linux program: not built (build/linux/desktop/quillarby_desktop); skipped');
}
