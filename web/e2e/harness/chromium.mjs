// Launches Debian's Chromium through playwright-core with a fresh profile. Never downloads a
// browser.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

export const chromiumExecutable = process.env.QUILLARBY_CHROMIUM_BIN || '/usr/bin/chromium';

/** Flags that keep a headless Chromium quiet on machines without a network or a GPU. */
export const chromiumFlags = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

/**
 * Starts headless Chromium with a new user-data dir. Resolves with the browser context and a
 * `close()` that shuts the browser and deletes the profile.
 * `showScrollbars` keeps the scrollbars that headless Chromium hides by default, so that a test
 * can measure them and a screenshot shows them.
 * @param {{ viewport?: { width: number, height: number }, showScrollbars?: boolean }} [options]
 */
export async function launchChromium(options = {}) {
  const userDataDir = await mkdtemp(join(tmpdir(), 'quillarby-chromium-'));
  const context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: chromiumExecutable,
    headless: true,
    args: chromiumFlags,
    viewport: options.viewport ?? { width: 1280, height: 800 },
    ...(options.showScrollbars ? { ignoreDefaultArgs: ['--hide-scrollbars'] } : {}),
  });
  return {
    context,
    userDataDir,
    async close() {
      await context.close().catch(() => {});
      await rm(userDataDir, { recursive: true, force: true });
    },
  };
}
