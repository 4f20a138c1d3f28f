import { afterEach, describe, expect, it } from 'vitest';
import { readTrayRecent, recordTrayRecent, trayRecentStorageKey } from './index';

afterEach(() => localStorage.clear());

const entry = (id: number) => ({ kind: 'chat', id: String(id), openedAt: id });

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

  it('drops the oldest entry when a 31st distinct item is recorded', () => {
    for (let n = 1; n <= 31; n += 1) recordTrayRecent('playlist', n, n);
    const ids = readTrayRecent().map((record) => record.id);
    expect(ids[0]).toBe('31');
    expect(ids).not.toContain('1');
    expect(ids).toContain('2');
  });

  it.each(['not json', '{"kind":"chat"}', '[{"kind":"song","id":"1","openedAt":1},{"kind":"chat","id":2,"openedAt":1}]'])('reads %j as empty', (stored) => {
    localStorage.setItem(trayRecentStorageKey, stored);
    expect(readTrayRecent()).toEqual([]);
    recordTrayRecent('folder', 4, 9);
    expect(readTrayRecent()).toEqual([{ kind: 'folder', id: '4', openedAt: 9 }]);
  });

  it('reads only the first 30 stored entries, then drops the unfit ones among them', () => {
    const stored: unknown[] = Array.from({ length: 40 }, (_, index) => entry(index + 1));
    const unfit = [null, 'chat:3', { kind: 'song', id: '1', openedAt: 1 }, { kind: 'chat', id: 7, openedAt: 1 }, { kind: 'chat', id: '8', openedAt: null }];
    unfit.forEach((value, index) => (stored[index * 6] = value));
    localStorage.setItem(trayRecentStorageKey, JSON.stringify(stored));
    const read = readTrayRecent();
    expect(read).toHaveLength(25);
    expect(read.map((record) => record.id)).not.toContain('31');
    expect(read[0]).toEqual(entry(2));
    expect(read.at(-1)).toEqual(entry(30));
  });

  it('stores the text form of an id and checks no kind when recording', () => {
    recordTrayRecent('chat', 12, 5);
    recordTrayRecent('chat', '12', 6);
    expect(readTrayRecent()).toEqual([{ kind: 'chat', id: '12', openedAt: 6 }]);
  });
});
