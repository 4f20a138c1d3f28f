import { describe, expect, it } from 'vitest';
import { importJobEnded, importPollInterval, mergeImportAnswers, overlayDatabasesWithImports } from './soundImports';
import type { ImportJob, SoundDatabase, SoundImportsAnswer } from './soundLibraryTypes';

const job = (jobId: number, revision: number, status = 'scanning', databaseId = 1): ImportJob => ({ jobId, revision, status, databaseId });
const answer = (revision: number, jobs: ImportJob[], enabled = true): SoundImportsAnswer => ({ enabled, revision, jobs });

describe('mergeImportAnswers', () => {
  const previous = answer(5, [job(1, 5, 'analyzing'), job(2, 3)]);
  it.each<[string, SoundImportsAnswer | undefined, SoundImportsAnswer, SoundImportsAnswer]>([
    ['the first answer is taken', undefined, answer(1, [job(1, 1)]), answer(1, [job(1, 1)])],
    ['an answer with a lower revision is ignored', previous, answer(4, [job(1, 4, 'completed')]), previous],
    ['a newer answer is taken', previous, answer(6, [job(1, 6, 'completed')]), answer(6, [job(1, 6, 'completed')])],
    ['a job keeps its newer previous state', previous, answer(6, [job(1, 4, 'scanning'), job(2, 6, 'completed')]), answer(6, [job(1, 5, 'analyzing'), job(2, 6, 'completed')])],
    ['an answer with the same revision is taken', previous, answer(5, [job(1, 5, 'paused')]), answer(5, [job(1, 5, 'paused')])],
    ['an answer that turns imports off is taken whatever its revision', previous, answer(0, [], false), answer(0, [], false)],
  ])('%s', (_name, before, next, merged) => {
    expect(mergeImportAnswers(before, next)).toEqual(merged);
  });

  it('keeps the next answer itself when nothing of the previous one survives', () => {
    const next = answer(6, [job(1, 6)]);
    expect(mergeImportAnswers(previous, next)).toBe(next);
  });

  it.each<[SoundImportsAnswer | undefined, number]>([
    [undefined, 15000],
    [answer(1, []), 15000],
    [answer(1, [job(1, 1, 'completed'), job(2, 1, 'failed'), job(3, 1, 'cancelled'), job(4, 1, 'completed_with_errors')]), 15000],
    [answer(1, [job(1, 1, 'completed'), job(2, 1, 'pipeline_queued')]), 1000],
  ])('polls %o every %s ms', (given, interval) => expect(importPollInterval(given)).toBe(interval));
});

describe('overlayDatabasesWithImports', () => {
  const database = (id: number, importState = 'available'): SoundDatabase => ({
    id,
    name: `db ${id}`,
    asset_count: 0,
    import_state: importState,
    available_for_use: true,
    active_import_job_ids: [],
  });
  const overlaid = (databases: SoundDatabase[], imports: SoundImportsAnswer | undefined) =>
    overlayDatabasesWithImports(databases, imports)?.map(({ id, import_state, available_for_use, active_import_job_ids }) => ({ id, import_state, available_for_use, active_import_job_ids }));

  it('shows the running job, a queue, or available; a UCS-owned database stays as sent', () => {
    const imports = answer(3, [
      job(10, 1, 'pipeline_queued', 1),
      job(11, 1, 'completed', 2),
      job(12, 1, 'pipeline_queued', 2),
      job(13, 1, 'analyzing', 2),
      job(14, 1, 'scanning', 4),
    ]);
    expect(overlaid([database(1), database(2), database(3, 'scanning'), database(4, 'ucs_running')], imports)).toEqual([
      { id: 1, import_state: 'pipeline_queued', available_for_use: true, active_import_job_ids: [10] },
      { id: 2, import_state: 'analyzing', available_for_use: false, active_import_job_ids: [12, 13] },
      { id: 3, import_state: 'available', available_for_use: true, active_import_job_ids: [] },
      { id: 4, import_state: 'ucs_running', available_for_use: true, active_import_job_ids: [] },
    ]);
  });

  it('leaves the databases as sent when imports are off or missing', () => {
    const databases = [database(1, 'scanning')];
    expect(overlayDatabasesWithImports(databases, answer(1, [job(1, 1)], false))).toBe(databases);
    expect(overlayDatabasesWithImports(databases, undefined)).toBe(databases);
    expect(overlayDatabasesWithImports(undefined, answer(1, []))).toBeUndefined();
  });
});

describe('importJobEnded', () => {
  const listed = (...jobs: Array<[number, string]>) => answer(1, jobs.map(([jobId, status]) => job(jobId, 1, status)));
  it.each<[string, SoundImportsAnswer, SoundImportsAnswer, boolean]>([
    ['a job seen running has completed', listed([1, 'scanning']), listed([1, 'completed']), true],
    ['a short job ran and ended between two answers', listed(), listed([2, 'completed_with_errors']), true],
    ['a running job left the list', listed([1, 'analyzing']), listed(), true],
    ['a job still runs', listed([1, 'scanning']), listed([1, 'analyzing']), false],
    ['the same ended job again', listed([1, 'failed']), listed([1, 'failed']), false],
    ['a new job starts', listed(), listed([3, 'pipeline_queued']), false],
  ])('%s', (_name, before, after, ended) => {
    expect(importJobEnded(before, after)).toBe(ended);
  });
});
