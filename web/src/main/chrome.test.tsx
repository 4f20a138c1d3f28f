import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { parseSidebarState } from './sidebarState';
import { handleTrayMenuAction, type TrayActionTargets } from './trayMenuActions';
import { showToast, useToastMessage } from './useToastMessage';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('stored sidebar state', () => {
  it.each([
    ['{"open":true,"width":500}', { open: true, width: 380 }],
    ['{"open":false,"width":100}', { open: false, width: 220 }],
    ['{"open":"no","width":"300"}', { open: true, width: 274 }],
    ['not json', { open: true, width: 274 }],
    [null, { open: true, width: 274 }],
  ])('%j reads as %j', (stored, expected) => {
    expect(parseSidebarState(stored)).toEqual(expected);
  });
});

describe('tray menu actions', () => {
  const run = (payload: Record<string, unknown>) => {
    const targets: TrayActionTargets = { newChat: vi.fn(), openPlugins: vi.fn(), openFeedback: vi.fn(), selectModule: vi.fn() };
    const events: Array<[string, unknown]> = [];
    const names = ['quillarby:open-chat', 'quillarby:open-playlist', 'quillarby:tray-open-sidebar-item'];
    const listener = (event: Event) => events.push([event.type, (event as CustomEvent).detail]);
    names.forEach((name) => window.addEventListener(name, listener));
    handleTrayMenuAction(payload, targets);
    names.forEach((name) => window.removeEventListener(name, listener));
    return { targets, events };
  };

  it.each([0, 'abc', 1.5, -3, ''])('ignores a chat action with id %j', (itemId) => {
    const { targets, events } = run({ action: 'chat', itemId });
    expect(targets.selectModule).not.toHaveBeenCalled();
    expect(events).toEqual([]);
  });

  it('opens a playlist in the sound library with its numeric id and label', () => {
    const { targets, events } = run({ action: 'playlist', itemId: '12', itemLabel: 'Whooshes' });
    expect(targets.selectModule).toHaveBeenCalledWith('sound_library');
    expect(events).toEqual([['quillarby:open-playlist', { playlistId: 12, name: 'Whooshes' }]]);
  });

  it.each([
    [{ action: 'module', itemId: 'tools' }, 'selectModule', 'tools'],
    [{ action: 'module', itemId: 'plugins' }, 'openPlugins', undefined],
    [{ action: 'new-chat' }, 'newChat', undefined],
    [{ action: 'feedback' }, 'openFeedback', undefined],
  ] as const)('routes %j', (payload, target, argument) => {
    const { targets } = run(payload);
    if (argument === undefined) expect(targets[target]).toHaveBeenCalledTimes(1);
    else expect(targets[target]).toHaveBeenCalledWith(argument);
  });

  it('ignores unknown actions and unknown modules', () => {
    const { targets } = run({ action: 'module', itemId: 'settings' });
    const other = run({ action: 'dance', itemId: 3 });
    for (const fn of [...Object.values(targets), ...Object.values(other.targets)]) expect(fn).not.toHaveBeenCalled();
  });
});

describe('toast', () => {
  function ToastProbe() {
    return <p>{useToastMessage() ?? 'none'}</p>;
  }

  it('a second message replaces the first and shows 2400 ms from its own arrival', () => {
    vi.useFakeTimers();
    render(<ToastProbe />);
    act(() => showToast('first'));
    act(() => vi.advanceTimersByTime(2000));
    act(() => showToast('second'));
    act(() => vi.advanceTimersByTime(2399));
    expect(screen.getByText('second')).toBeDefined();
    act(() => vi.advanceTimersByTime(1));
    expect(screen.getByText('none')).toBeDefined();
    act(() => showToast(''));
    expect(screen.getByText('none')).toBeDefined();
  });
});
