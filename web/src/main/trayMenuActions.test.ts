import { describe, expect, it, vi } from 'vitest';
import { handleTrayMenuAction, type TrayActionTargets } from './trayMenuActions';

describe('tray menu actions', () => {
  const run = (payload: Record<string, unknown>) => {
    const targets: TrayActionTargets = {
      newChat: vi.fn(),
      openPlugins: vi.fn(),
      openFeedback: vi.fn(),
      checkForUpdate: vi.fn(),
      installUpdate: vi.fn(),
      selectModule: vi.fn(),
    };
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
    [{ action: 'updates' }, 'installUpdate', undefined],
    [{ action: 'check-update' }, 'checkForUpdate', undefined],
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
