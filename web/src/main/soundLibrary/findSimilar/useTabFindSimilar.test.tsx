import { act, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { findSimilarSounds } from '../soundLibraryApi';
import { toSoundRow } from '../soundRow';
import { createSoundTab, type SoundTab } from '../soundTabs';
import { useTabFindSimilar } from './useTabFindSimilar';

vi.mock('../soundLibraryApi', async (importOriginal) => ({ ...(await importOriginal<typeof import('../soundLibraryApi')>()), findSimilarSounds: vi.fn() }));
vi.mock('../../../design-shell/transfer', async (importOriginal) => ({ ...(await importOriginal<typeof import('../../../design-shell/transfer')>()), recordPreferenceEvent: vi.fn() }));
const similarRequest = vi.mocked(findSimilarSounds);
afterEach(() => similarRequest.mockReset());

type Answer = Awaited<ReturnType<typeof findSimilarSounds>>;
const answerFor = (name: string): Answer => ({ asset: { id: 1, name }, records: [{ id: 5, name: 'Near.wav' }], total: 1 }) as unknown as Answer;

/** One tab list, as the page keeps it, with the find-similar wiring on its active tab. */
function mountPage(initial: SoundTab[]) {
  const tabsRef = { current: initial };
  const activeRef = { current: 0 };
  const view = renderHook(({ scopeKey }) =>
    useTabFindSimilar({
      tabId: tabsRef.current[activeRef.current]?.id ?? 1,
      scopeKey,
      scopedIds: null,
      selectedSound: null,
      lang: 'en',
      fallbackName: 'Find Similar',
      learningQuery: () => '',
      sourceTabsRef: tabsRef,
      activeTabRef: activeRef,
      setSourceTabs: (tabs) => {
        tabsRef.current = tabs;
      },
      dropFlight: () => {},
      selectFirst: () => {},
    }),
    { initialProps: { scopeKey: 'all' } },
  );
  return { view, tabsRef };
}

describe('find similar in the tab that asked', () => {
  const seed = toSoundRow({ id: 1, name: 'Seed.wav' });

  it('puts the answer into the tab and names it after the seed', async () => {
    let answer: (value: Answer) => void = () => {};
    similarRequest.mockImplementation(() => new Promise((resolve) => (answer = resolve)));
    const { view, tabsRef } = mountPage([createSoundTab(1, 'New Search')]);
    act(() => view.result.current.similar.findSelected(seed));
    await act(async () => answer(answerFor('Seed.wav')));
    expect(tabsRef.current[0]).toMatchObject({ name: 'Similar: Seed.wav', findSimilarActive: true });
    expect(tabsRef.current[0]?.resultRows?.map((row) => row.name)).toEqual(['Near.wav']);
  });

  it.each([
    ['searched again', (tabs: { current: SoundTab[] }) => ({ ...tabs.current[0], name: 'Search: rain', query: 'rain' }) as SoundTab],
    ['closed and its id given to a new tab', () => createSoundTab(1, 'New Search')],
  ])('drops a late answer once the tab was %s', async (_name, replacement) => {
    let answer: (value: Answer) => void = () => {};
    let signal: AbortSignal | undefined;
    similarRequest.mockImplementation((_id, _params, given) => {
      signal = given;
      return new Promise((resolve) => (answer = resolve));
    });
    const { view, tabsRef } = mountPage([createSoundTab(1, 'New Search')]);
    act(() => view.result.current.similar.findSelected(seed));
    expect(view.result.current.similar.running).toBe(true);
    act(() => {
      view.result.current.endTabSearch(1);
      tabsRef.current = [replacement(tabsRef)];
    });
    expect(signal?.aborted).toBe(true);
    expect(view.result.current.similar.running).toBe(false);
    const before = tabsRef.current[0];
    await act(async () => answer(answerFor('Seed.wav')));
    expect(tabsRef.current[0]).toBe(before);
  });

  it.each([
    ['searched again', (view: ReturnType<typeof mountPage>['view']) => view.result.current.endTabSearch(1)],
    ['left for a new database scope', (view: ReturnType<typeof mountPage>['view']) => view.rerender({ scopeKey: '2' })],
  ])('ends a take search of the tab once the tab is %s, and refuses its answer', (_name, supersede) => {
    const { view, tabsRef } = mountPage([createSoundTab(1, 'New Search')]);
    const search = view.result.current.openTabSearch();
    act(() => supersede(view));
    expect(search.signal.aborted).toBe(true);
    const before = tabsRef.current[0];
    search.deliver([{ id: 5, name: 'Near.wav' }], 'Take: Take 1.wav');
    expect(tabsRef.current[0]).toBe(before);
  });

  it('puts a take search that nothing superseded into the tab that opened it', () => {
    const { view, tabsRef } = mountPage([createSoundTab(1, 'New Search'), createSoundTab(2, 'New Search')]);
    const search = view.result.current.openTabSearch();
    search.deliver([{ id: 5, name: 'Near.wav' }], 'Take: Take 1.wav');
    expect(tabsRef.current.map((tab) => tab.name)).toEqual(['Take: Take 1.wav', 'New Search']);
    expect(tabsRef.current[0]).toMatchObject({ findSimilarActive: true });
  });

  it('gives the tab to the newer of a find similar and a take search, and refuses the older one\'s answer', async () => {
    const answers: Array<(value: Answer) => void> = [];
    const signals: AbortSignal[] = [];
    similarRequest.mockImplementation((_id, _params, given) => {
      if (given) signals.push(given);
      return new Promise((resolve) => answers.push(resolve));
    });
    const { view, tabsRef } = mountPage([createSoundTab(1, 'New Search')]);
    // A take search started while a find similar runs: the find similar ends.
    act(() => view.result.current.similar.findSelected(seed));
    const openTake = () => {
      let opened: ReturnType<typeof view.result.current.openTabSearch> | undefined;
      act(() => void (opened = view.result.current.openTabSearch()));
      return opened as NonNullable<typeof opened>;
    };
    let take = openTake();
    expect(signals[0]?.aborted).toBe(true);
    expect(view.result.current.similar.running).toBe(false);
    await act(async () => answers[0]?.(answerFor('Seed.wav')));
    expect(tabsRef.current[0]?.name).toBe('New Search');
    take.deliver([{ id: 6, name: 'Take Near.wav' }], 'Take: Take 1.wav');
    expect(tabsRef.current[0]?.name).toBe('Take: Take 1.wav');
    // A find similar started while a take search runs: the take search ends.
    take = openTake();
    act(() => view.result.current.similar.findSelected(seed));
    expect(take.signal.aborted).toBe(true);
    take.deliver([{ id: 7, name: 'Late.wav' }], 'Take: Take 2.wav');
    expect(tabsRef.current[0]?.name).toBe('Take: Take 1.wav');
    await act(async () => answers[1]?.(answerFor('Seed.wav')));
    expect(tabsRef.current[0]?.name).toBe('Similar: Seed.wav');
  });
});
