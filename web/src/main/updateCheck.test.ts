import { describe, expect, it, vi } from 'vitest';

const client = vi.hoisted(() => ({ checks: 0 }));
vi.mock('../trayMenuData', async (original) => ({
  ...(await original<typeof import('../trayMenuData')>()),
  checkForUpdates: async () => {
    client.checks += 1;
  },
}));

const { runUpdateCheck } = await import('./updateCheck');

describe('the main window update check', () => {
  it.each([
    ['idle', 1],
    ['error', 1],
    ['available', 1],
    ['checking', 0],
    ['downloading', 0],
    ['installing', 0],
  ] as const)('from %s starts %i check(s), closing the menu first', (phase, checks) => {
    client.checks = 0;
    const closeMenu = vi.fn();
    runUpdateCheck({ phase }, closeMenu);
    expect(client.checks).toBe(checks);
    expect(closeMenu).toHaveBeenCalledTimes(checks);
  });
});
