import { describe, expect, it } from 'vitest';
import { relativeTimeLabel, sessionTime, sortSessionsNewestFirst } from './relativeTime';

const now = Date.parse('2026-12-17T12:00:00Z');
const second = 1000;
const minute = 60 * second;
const hour = 60 * minute;
const day = 24 * hour;

describe('relativeTimeLabel', () => {
  it.each([
    [0, 'now'],
    [minute - 1, 'now'],
    [minute, '1m'],
    [hour - 1, '59m'],
    [hour, '1h'],
    [day - 1, '23h'],
    [day, '1d'],
    [30 * day - 1, '29d'],
    [-5 * minute, 'now'],
  ])('%i ms ago reads %s', (ago, label) => {
    expect(relativeTimeLabel(now - ago, now)).toBe(label);
  });

  it('gives the local date from 30 days on', () => {
    const time = now - 30 * day;
    expect(relativeTimeLabel(time, now)).toBe(new Date(time).toLocaleDateString());
  });
});

describe('sessions newest first', () => {
  it('takes the first parseable time, else the id', () => {
    const sessions = [
      { id: 1, title: 'a', updated_at: '2026-12-01T00:00:00Z' },
      { id: 2, title: 'b', updated_at: 'garbage', last_opened_at: '2026-12-10T00:00:00Z' },
      { id: 3, title: 'c', updated_at: '', last_opened_at: '', created_at: '2026-12-05T00:00:00Z' },
      { id: 9, title: 'no time' },
      { id: 4, title: 'no time either' },
    ];
    expect(sortSessionsNewestFirst(sessions).map((session) => session.id)).toEqual([2, 3, 1, 9, 4]);
    expect(sessionTime(sessions[1] as (typeof sessions)[number])).toBe(Date.parse('2026-12-10T00:00:00Z'));
    expect(sessionTime({ id: 5, title: 'x' })).toBeNull();
  });
});
