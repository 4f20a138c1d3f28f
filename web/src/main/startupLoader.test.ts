import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { scheduleStartupLoaderRemoval } from './startupLoader';

afterEach(() => vi.useRealTimers());

describe('start-up loader', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    document.body.innerHTML = '<div id="startup-loader"></div>';
  });

  it('fades after 1000 ms and is gone 200 ms later', () => {
    scheduleStartupLoaderRemoval();
    vi.advanceTimersByTime(999);
    expect(document.getElementById('startup-loader')?.className).toBe('');
    vi.advanceTimersByTime(1);
    expect(document.getElementById('startup-loader')?.classList.contains('is-leaving')).toBe(true);
    vi.advanceTimersByTime(199);
    expect(document.getElementById('startup-loader')).not.toBeNull();
    vi.advanceTimersByTime(1);
    expect(document.getElementById('startup-loader')).toBeNull();
  });

  it('stays when cancelled before the fade, and the removal finishes once the fade began', () => {
    scheduleStartupLoaderRemoval()();
    vi.advanceTimersByTime(5000);
    expect(document.getElementById('startup-loader')?.className).toBe('');

    const cancel = scheduleStartupLoaderRemoval();
    vi.advanceTimersByTime(1100);
    cancel();
    vi.advanceTimersByTime(100);
    expect(document.getElementById('startup-loader')).toBeNull();
  });
});
