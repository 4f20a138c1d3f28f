import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  batchNavigation,
  emptyNavigationHistory,
  navigateTo,
  navigationHistoryLimit,
  pushNavigationEntry,
  recordNavigation,
  registerNavigationScope,
  stepNavigationHistory,
  walkNavigationHistory,
  type NavigationEntry,
  type NavigationHistory,
} from './navigation';

const entry = (n: number): NavigationEntry => ({ label: `step ${n}`, changes: [{ scope: 'test.n', from: n - 1, to: n }] });

describe('navigation recording', () => {
  let recorded: NavigationEntry[];
  const onEntry = (event: Event) => recorded.push((event as CustomEvent<NavigationEntry>).detail);
  beforeEach(() => {
    recorded = [];
    window.addEventListener('quillarby:global-navigation', onEntry);
  });
  afterEach(() => window.removeEventListener('quillarby:global-navigation', onEntry));

  it('drops no-op changes and merges a batch into one entry from the first to the last value', () => {
    recordNavigation({ label: 'none', changes: [{ scope: 'app.module', from: { module: 'chat' }, to: { module: 'chat' } }] });
    batchNavigation('outer', () => {
      recordNavigation({ label: 'a', changes: [{ scope: 'app.module', from: { module: 'chat' }, to: { module: 'tools' } }] });
      batchNavigation('inner', () =>
        recordNavigation({ label: 'b', changes: [{ scope: 'app.module', from: { module: 'tools' }, to: { module: 'plugins' } }] }),
      );
    });
    batchNavigation('there and back', () => {
      recordNavigation({ label: 'a', changes: [{ scope: 'app.module', from: { module: 'chat' }, to: { module: 'tools' } }] });
      recordNavigation({ label: 'b', changes: [{ scope: 'app.module', from: { module: 'tools' }, to: { module: 'chat' } }] });
    });
    expect(recorded).toEqual([{ label: 'outer', changes: [{ scope: 'app.module', from: { module: 'chat' }, to: { module: 'plugins' } }] }]);
  });

  it('records nothing from a throwing batch and records normally afterwards', () => {
    expect(() =>
      batchNavigation('broken', () => {
        recordNavigation(entry(1));
        throw new Error('boom');
      }),
    ).toThrow('boom');
    recordNavigation(entry(2));
    expect(recorded.map((e) => e.label)).toEqual(['step 2']);
  });

  it('ignores what handlers record while values are put back', () => {
    let value = 'a';
    const stop = registerNavigationScope('test.s', {
      capture: () => value,
      apply: (next) => {
        value = String(next);
        recordNavigation({ label: 'echo', changes: [{ scope: 'test.s', from: 'x', to: 'y' }] });
      },
    });
    expect(navigateTo('go', [{ scope: 'test.s', to: 'b' }])).toBe(true);
    expect(value).toBe('b');
    expect(recorded).toEqual([{ label: 'go', changes: [{ scope: 'test.s', from: 'a', to: 'b' }] }]);
    stop();
  });
});

describe('navigation history', () => {
  it('keeps the last 100 entries; stepping back 100 times empties back and a new entry clears forward', () => {
    let history: NavigationHistory = emptyNavigationHistory();
    for (let n = 1; n <= navigationHistoryLimit + 1; n += 1) history = pushNavigationEntry(history, entry(n));
    expect(history.back).toHaveLength(100);
    expect(history.back[0]?.label).toBe('step 2');
    for (let n = 0; n < 100; n += 1) history = stepNavigationHistory(history, 'back').history;
    expect(history.back).toHaveLength(0);
    expect(history.forward).toHaveLength(100);
    expect(history.forward[0]?.label).toBe('step 2');
    expect(stepNavigationHistory(history, 'back')).toEqual({ history, entry: null });
    history = pushNavigationEntry(history, entry(500));
    expect(history).toEqual({ back: [entry(500)], forward: [] });
  });

  it('puts two scopes back in reverse order and forward in recorded order', () => {
    const applied: string[] = [];
    const stops = ['one', 'two'].map((scope) => registerNavigationScope(scope, { apply: (v) => applied.push(`${scope}=${String(v)}`) }));
    const start = pushNavigationEntry(emptyNavigationHistory(), {
      label: 'both',
      changes: [
        { scope: 'one', from: 'a', to: 'b' },
        { scope: 'two', from: 'c', to: 'd' },
      ],
    });
    const back = walkNavigationHistory(start, 'back');
    walkNavigationHistory(back, 'forward');
    expect(applied).toEqual(['two=c', 'one=a', 'one=b', 'two=d']);
    stops.forEach((stop) => stop());
  });

  it('drops entries of unregistered scopes while walking and applies the next usable one', () => {
    const apply = vi.fn();
    const stop = registerNavigationScope('alive', { apply, canApply: (v) => v !== 'closed' });
    let history = emptyNavigationHistory();
    history = pushNavigationEntry(history, { label: 'usable', changes: [{ scope: 'alive', from: 'x', to: 'y' }] });
    history = pushNavigationEntry(history, { label: 'refused', changes: [{ scope: 'alive', from: 'closed', to: 'z' }] });
    history = pushNavigationEntry(history, { label: 'gone', changes: [{ scope: 'gone', from: 1, to: 2 }] });
    history = walkNavigationHistory(history, 'back');
    expect(apply).toHaveBeenCalledExactlyOnceWith('x');
    expect(history.back).toEqual([]);
    expect(history.forward.map((e) => e.label)).toEqual(['usable']);

    stop();
    const orphaned = [1, 2, 3].reduce((h, n) => pushNavigationEntry(h, { label: `o${n}`, changes: [{ scope: 'alive', from: n, to: n + 1 }] }), emptyNavigationHistory());
    expect(walkNavigationHistory(orphaned, 'back')).toEqual(emptyNavigationHistory());
  });

  it('an unregister call of an earlier owner leaves a later registration in place', () => {
    const first = registerNavigationScope('shared', { apply: () => {} });
    const apply = vi.fn();
    const second = registerNavigationScope('shared', { capture: () => 1, apply });
    first();
    expect(navigateTo('go', [{ scope: 'shared', to: 2 }])).toBe(true);
    expect(apply).toHaveBeenCalledWith(2);
    second();
    expect(navigateTo('go', [{ scope: 'shared', to: 3 }])).toBe(false);
  });
});
