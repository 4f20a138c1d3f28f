import { act, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { PluginCard } from './pluginCards';
import type { PluginGroup } from './pluginTypes';
import { pageSize, usePluginPaging } from './usePluginPaging';

// An observer whose callback the test calls with the entries it chooses.
let deliver: (entries: Array<{ target: Element; isIntersecting: boolean }>) => void = () => undefined;
class FakeIntersectionObserver {
  constructor(callback: (entries: IntersectionObserverEntry[]) => void) {
    deliver = (entries) => callback(entries as unknown as IntersectionObserverEntry[]);
  }
  observe(): void {}
  disconnect(): void {}
}

afterEach(() => vi.unstubAllGlobals());

describe('usePluginPaging', () => {
  const results = Array.from({ length: pageSize * 3 }, (_, index) => ({ id: index }) as unknown as PluginGroup);
  const toCard = (group: PluginGroup) => group as unknown as PluginCard;

  it.each([
    { name: 'in view', seen: [true], shown: pageSize * 2 },
    { name: 'out of view', seen: [false], shown: pageSize },
    { name: 'in view, then out of it in the same callback', seen: [true, false], shown: pageSize },
    { name: 'out of view, then in it in the same callback', seen: [false, true], shown: pageSize * 2 },
  ])('shows another page only when the sentinel is $name by its latest entry', ({ seen, shown }) => {
    vi.stubGlobal('IntersectionObserver', FakeIntersectionObserver);
    const sentinel = { current: document.createElement('div') };
    const scroller = { current: document.createElement('div') };
    const { result } = renderHook(() =>
      usePluginPaging({ active: true, results, toCard, filterKey: 'f', folderFilter: null, revealKey: 'r', view: 'grid', scroller, sentinel }),
    );
    expect(result.current.cards).toHaveLength(pageSize);
    act(() => deliver(seen.map((isIntersecting) => ({ target: sentinel.current, isIntersecting }))));
    expect(result.current.cards).toHaveLength(shown);
  });
});
