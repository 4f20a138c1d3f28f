import { act, renderHook } from '@testing-library/react';
import { useState } from 'react';
import { describe, expect, it } from 'vitest';
import { createSoundTab, type SoundTab } from './soundTabs';
import { smartFlightFilters, useSmartSearchFlights } from './useSmartSearchFlights';
import type { SmartSearchNotice } from './useSoundTabs';

const searched = (id: number, query: string, fields: Partial<SoundTab> = {}): SoundTab => ({ ...createSoundTab(id, `T${id}`), query, draftQuery: query, ...fields });

function renderFlights(initialTabs: SoundTab[], viewed: number | null) {
  const viewedTabIdRef = { current: viewed };
  return renderHook(
    ({ tabs }) => {
      const [notices, setNotices] = useState<SmartSearchNotice[]>([]);
      return { notices, ...useSmartSearchFlights({ tabs, setNotices, viewedTabIdRef }) };
    },
    { initialProps: { tabs: initialTabs } },
  );
}

const filters = (query: string) => smartFlightFilters({ pageSize: 100, q: '', sortBy: 'name', sortDir: 'desc' }, query);

describe('smart-search flights and notices', () => {
  it('sends the effective query, ranked by the service', () => {
    expect(filters('rain')).toEqual({ pageSize: 100, q: 'rain', smart: true, semantic: true, sortBy: null, sortDir: 'asc' });
  });

  it('keeps one flight per tab: an equal one stays, a different one replaces it', () => {
    const hook = renderFlights([searched(1, 'rain')], 1);
    act(() => hook.result.current.startFlight(1, filters('rain')));
    const first = hook.result.current.flights[0];
    act(() => hook.result.current.startFlight(1, filters('rain')));
    expect(hook.result.current.flights).toEqual([first]);
    act(() => hook.result.current.startFlight(1, filters('wind')));
    expect(hook.result.current.flights.map((flight) => flight.filters.q)).toEqual(['wind']);
  });

  it.each<[string, SoundTab, number | null, boolean]>([
    ['another tab is shown', searched(2, 'rain'), 1, true],
    ['the module is hidden', searched(2, 'rain'), null, true],
    ['its own tab is shown', searched(2, 'rain'), 2, false],
    ['the query changed meanwhile', searched(2, 'wind'), 1, false],
    ['the tab is no longer smart', searched(2, 'rain', { smart: false }), 1, false],
    ['the tab shows frozen rows', searched(2, 'rain', { resultRows: [] }), 1, false],
  ])('a settled search leaves a notice when %s: %s', (_, tab, viewed, expected) => {
    const hook = renderFlights([searched(1, ''), tab], viewed);
    act(() => hook.result.current.startFlight(2, filters('rain')));
    const flight = hook.result.current.flights.find((entry) => entry.tabId === 2);
    if (!flight) throw new Error('no flight');
    act(() => hook.result.current.onSettled(flight, false));
    expect(hook.result.current.flights.filter((entry) => entry.tabId === 2)).toEqual([]);
    expect(hook.result.current.notices).toEqual(expected ? [{ tabId: 2, key: flight.key, query: 'rain', succeeded: false }] : []);
  });

  it('drops the notice and flight of a tab whose query changes or that closes', () => {
    const hook = renderFlights([searched(1, ''), searched(2, 'rain'), searched(3, 'wind')], 1);
    for (const [id, query] of [[2, 'rain'], [3, 'wind']] as const) {
      act(() => hook.result.current.startFlight(id, filters(query)));
      const flight = hook.result.current.flights.find((entry) => entry.tabId === id);
      if (flight) act(() => hook.result.current.onSettled(flight, true));
    }
    act(() => hook.result.current.startFlight(3, filters('wind')));
    expect(hook.result.current.notices.map((notice) => notice.tabId)).toEqual([2, 3]);
    hook.rerender({ tabs: [searched(1, ''), searched(2, 'rain storm')] });
    expect(hook.result.current.notices).toEqual([]);
    expect(hook.result.current.flights).toEqual([]);
  });
});
