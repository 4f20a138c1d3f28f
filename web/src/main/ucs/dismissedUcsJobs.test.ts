import { afterEach, describe, expect, it } from 'vitest';
import { addDismissedUcsJob, dismissedUcsJobsLimit, dismissedUcsJobsStorageKey, readDismissedUcsJobs } from './dismissedUcsJobs';

afterEach(() => localStorage.clear());

describe('dismissed UCS jobs', () => {
  it.each([
    ['nothing stored', null, []],
    ['a list of ids', '["a","b"]', ['a', 'b']],
    ['ids mixed with other values', '["a",3,null,"b"]', ['a', 'b']],
    ['an object', '{"a":1}', []],
    ['unreadable text', '[not json', []],
  ])('reads %s', (_case, stored, ids) => {
    if (stored !== null) localStorage.setItem(dismissedUcsJobsStorageKey, stored);
    expect(readDismissedUcsJobs()).toEqual(ids);
  });

  it('keeps the last 100 written, a repeated id moved to the end', () => {
    let ids: string[] = [];
    for (let n = 0; n < dismissedUcsJobsLimit + 5; n += 1) ids = addDismissedUcsJob(ids, `job-${n}`);
    ids = addDismissedUcsJob(ids, 'job-10');
    expect(ids).toHaveLength(dismissedUcsJobsLimit);
    expect(ids[0]).toBe('job-5');
    expect(ids.at(-1)).toBe('job-10');
    expect(ids.filter((id) => id === 'job-10')).toHaveLength(1);
    expect(readDismissedUcsJobs()).toEqual(ids);
  });
});
