import assert from 'node:assert/strict';
import { setTimeout as delay } from 'node:timers/promises';

/**
 * Polls `check` (plain or async) until it returns a truthy value and resolves with that value;
 * fails after `limitMs` (a generous bound, not a timing test).
 */
export async function eventually(check, what, limitMs = 30000) {
  const deadline = Date.now() + limitMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) assert.fail(`gave up waiting for ${what}`);
    await delay(25);
  }
}
