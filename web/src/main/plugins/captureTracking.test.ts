import { describe, expect, it } from 'vitest';
import { ApiError, TransportError } from '../../desktopShell';
import { afterPollAnswer, afterPollFailure, jobFromList } from './captureTracking';
import type { PluginCaptureJob } from './pluginTypes';

const job = (status: string, completed: number): PluginCaptureJob => ({ id: 'capture/1', status, completed, total: 3, items: [] });

describe('capture poll', () => {
  it.each([
    ['the first answer reloads', null, job('running', 0), true, 900, 'running'],
    ['unchanged progress does not', job('running', 1), job('running', 1), false, 900, 'running'],
    ['new progress reloads', job('running', 1), job('running', 2), true, 900, 'running'],
    ['a completed job ends following', job('running', 2), job('completed', 3), true, null, null],
    ['an interrupted job stays shown without polls', job('running', 2), job('interrupted', 2), true, null, 'interrupted'],
  ])('%s', (_, previous, answer, reload, nextPollMs, followed) => {
    const decision = afterPollAnswer(previous, answer);
    expect(decision.reload).toBe(reload);
    expect(decision.nextPollMs).toBe(nextPollMs);
    expect(decision.follow?.status ?? null).toBe(followed);
  });

  it.each([
    ['a 500 retries after 1800 ms', new ApiError({ message: 'boom', status: 500, code: 'internal' }), 1800, true],
    ['a lost connection retries', new TransportError('GET', '/plugins/captures/x', 'r', 1, null), 1800, true],
    ['a 404 stops following', new ApiError({ message: 'gone', status: 404, code: 'not_found' }), null, false],
  ])('%s', (_, error, nextPollMs, stillFollowed) => {
    const decision = afterPollFailure(job('running', 1), error);
    expect(decision.nextPollMs).toBe(nextPollMs);
    expect(decision.follow !== null).toBe(stillFollowed);
    expect(decision.message).toBe(error.message);
  });

  it.each([
    ['the active job first', { active: job('running', 0), latest: job('cancelled', 1) }, [], 'running'],
    ['else the latest', { active: null, latest: job('cancelled', 1) }, [], 'cancelled'],
    ['never a completed one', { active: null, latest: job('completed', 3) }, [], null],
    ['not a dismissed one', { active: null, latest: job('interrupted', 1) }, ['capture/1'], null],
    ['a dismissed id of another job hides nothing', { active: null, latest: job('failed', 1) }, ['capture/2'], 'failed'],
    ['a live job although once dismissed', { active: job('running', 1), latest: null }, ['capture/1'], 'running'],
  ])('follows %s', (_, jobs, dismissed, followed) => {
    expect(jobFromList(jobs, dismissed)?.status ?? null).toBe(followed);
  });
});
