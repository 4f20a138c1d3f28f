import { afterEach, describe, expect, it } from 'vitest';
import { readTrayRecent, recordTrayRecent, trayRecentStorageKey } from './index';

afterEach(() => localStorage.clear());

describe('tray recent list', () => {
  it('puts the newest first, drops the older copy and keeps 30', () => {
    for (let n = 1; n <= 31; n += 1) recordTrayRecent('chat', n, n);
    recordTrayRecent('module', 'plugins', 100);
    recordTrayRecent('chat', 31, 101);
    const list = readTrayRecent();
    expect(list).toHaveLength(30);
    expect(list.slice(0, 3)).toEqual([
      { kind: 'chat', id: '31', openedAt: 101 },
      { kind: 'module', id: 'plugins', openedAt: 100 },
      { kind: 'chat', id: '30', openedAt: 30 },
    ]);
    expect(list.filter((record) => record.id === '31')).toHaveLength(1);
  });

  it.each(['not json', '{"kind":"chat"}', '[{"kind":"song","id":"1","openedAt":1},{"kind":"chat","id":2,"openedAt":1}]'])('reads %j as empty', (stored) => {
    localStorage.setItem(trayRecentStorageKey, stored);
    expect(readTrayRecent()).toEqual([]);
    recordTrayRecent('folder', 4, 9);
    expect(readTrayRecent()).toEqual([{ kind: 'folder', id: '4', openedAt: 9 }]);
  });
});
