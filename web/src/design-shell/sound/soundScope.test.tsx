import { act, renderHook } from '@testing-library/react';
import { useState, type ReactNode } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { pageEvents } from '../../desktopShell/pageEvents';
import { getAutoPlay, setAutoPlay, useFollowedAutoPlay } from '../autoPlaySetting';
import { normalizeDatabaseIds, readSoundDatabaseScope, SoundScopeProvider, useSoundScope, writeSoundDatabaseScope } from './soundScope';

const key = 'quillarby.designShell.soundDatabaseScope';
afterEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
});

describe('sound-database scope', () => {
  it('is all databases with a setter that does nothing outside a provider', () => {
    const { result } = renderHook(() => useSoundScope());
    expect(result.current.selectedDatabaseIds).toBeNull();
    expect(() => result.current.setSelectedDatabaseIds([1])).not.toThrow();
  });

  it('gives the provider value to the page below it', () => {
    const wrapper = ({ children }: { children: ReactNode }) => {
      const [ids, setIds] = useState<number[] | null>([2]);
      return <SoundScopeProvider value={{ selectedDatabaseIds: ids, setSelectedDatabaseIds: setIds }}>{children}</SoundScopeProvider>;
    };
    const { result } = renderHook(() => useSoundScope(), { wrapper });
    act(() => result.current.setSelectedDatabaseIds([4, 5]));
    expect(result.current.selectedDatabaseIds).toEqual([4, 5]);
  });

  it.each<[string | null, number[] | null]>([
    [null, null],
    ['[3, "3", 0, -1, "abc", 3]', [3]],
    ['[" 7 ", 2.5, 1e400, null, true, [4], {}, ""]', [7, 2.5]],
    ['[]', []],
    ['{"ids":[1]}', null],
    ['3', null],
    ['[1,', null],
  ])('stored %s reads back as %j', (stored, expected) => {
    if (stored !== null) localStorage.setItem(key, stored);
    expect(readSoundDatabaseScope()).toEqual(expected);
  });

  it('writes a list, and null removes it', () => {
    writeSoundDatabaseScope([4, 2]);
    expect(localStorage.getItem(key)).toBe('[4,2]');
    expect(readSoundDatabaseScope()).toEqual([4, 2]);
    writeSoundDatabaseScope(null);
    expect(localStorage.getItem(key)).toBeNull();
    expect(readSoundDatabaseScope()).toBeNull();
  });

  it('ignores storage failures', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('blocked');
    });
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('blocked');
    });
    vi.spyOn(Storage.prototype, 'removeItem').mockImplementation(() => {
      throw new Error('blocked');
    });
    expect(readSoundDatabaseScope()).toBeNull();
    expect(() => writeSoundDatabaseScope([1])).not.toThrow();
    expect(() => writeSoundDatabaseScope(null)).not.toThrow();
  });

  it('normalizes a scope without a list as all databases', () => {
    expect([normalizeDatabaseIds(null), normalizeDatabaseIds(undefined), normalizeDatabaseIds([0, -1])]).toEqual([null, null, []]);
  });
});

describe('auto-play setting', () => {
  it.each<[string | null, boolean]>([
    [null, true],
    ['true', true],
    ['false', false],
    ['FALSE', true],
    ['0', true],
  ])('stored %j reads as %s', (stored, expected) => {
    if (stored !== null) localStorage.setItem('quillarby.designShell.autoPlay', stored);
    expect(getAutoPlay()).toBe(expected);
  });

  it('reads on after a storage error, and stores and announces a change', () => {
    const seen: unknown[] = [];
    const listener = (event: Event) => seen.push((event as CustomEvent).detail);
    window.addEventListener(pageEvents.autoPlayChanged, listener);
    setAutoPlay(false);
    expect(localStorage.getItem('quillarby.designShell.autoPlay')).toBe('false');
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('blocked');
    });
    expect(getAutoPlay()).toBe(true);
    window.removeEventListener(pageEvents.autoPlayChanged, listener);
    expect(seen).toEqual([{ enabled: false }]);
  });

  it('is followed off and on through the change event while storage is blocked, also by a view mounted after the change', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('blocked');
    });
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('blocked');
    });
    act(() => setAutoPlay(true));
    const { result } = renderHook(() => useFollowedAutoPlay());
    expect(result.current).toBe(true);
    act(() => setAutoPlay(false));
    expect(getAutoPlay()).toBe(true);
    expect(result.current).toBe(false);
    // A view that comes up now (the sound library shown for the first time) starts off too.
    const later = renderHook(() => useFollowedAutoPlay());
    expect(later.result.current).toBe(false);
    act(() => setAutoPlay(true));
    expect(result.current).toBe(true);
    expect(later.result.current).toBe(true);
  });
});
