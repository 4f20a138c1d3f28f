import { describe, expect, it } from 'vitest';
import type { AudioPreviewStatus } from './previewClient';
import {
  applyPreviewStatus,
  chatPreviewStopsOn,
  polledStatusOutcome,
  previewAnswerOutcome,
  type ApplyStatusOptions,
  type PreviewOwnerView,
} from './previewOwnerProtocol';

const status = (fields: Partial<AudioPreviewStatus> = {}): AudioPreviewStatus => ({
  owner: 'sounds',
  state: 'playing',
  playing: true,
  position: 2,
  duration: 10,
  rangeStart: 0,
  rangeEnd: 10,
  rate: 1,
  loop: false,
  commandId: 7,
  ...fields,
});

describe('answers to commands', () => {
  it.each<[string, number, Partial<AudioPreviewStatus>, boolean, string]>([
    ['the answer to the last command is applied', 7, {}, true, 'apply'],
    ['a play answer for an older command, after a newer stop, changes nothing', 6, {}, true, 'stale'],
    ['a play answer while the module is hidden is dropped', 7, {}, false, 'stale'],
    ['an answer of another owner means the player was taken over', 7, { owner: 'projects' }, true, 'taken-over'],
  ])('%s', (_name, answeredId, fields, active, expected) => {
    expect(previewAnswerOutcome('sounds', { current: 7 }, answeredId, status(fields), active)).toBe(expected);
  });
});

describe('polled statuses', () => {
  it.each<[string, number, Partial<AudioPreviewStatus>, 'playing' | 'stopped', string]>([
    ['a status of the last command applies', 7, { commandId: 7 }, 'playing', 'apply'],
    ['a newer command sent while the poll was in flight makes it stale', 6, { commandId: 7 }, 'playing', 'stale'],
    ['a status of an older command is ignored', 7, { commandId: 5 }, 'playing', 'ignore'],
    ['"projects" while the sound transport plays: stop locally, send nothing', 7, { owner: 'projects' }, 'playing', 'taken-over'],
    ['another owner while stopped is no news', 7, { owner: 'chat' }, 'stopped', 'ignore'],
  ])('%s', (_name, idAtPollStart, fields, phase, expected) => {
    expect(polledStatusOutcome('sounds', { current: 7 }, idAtPollStart, status(fields), phase)).toBe(expected);
  });

  it.each<[Partial<AudioPreviewStatus>, boolean]>([
    [{ commandId: 7, state: 'playing' }, false],
    [{ commandId: 8, state: 'playing' }, true],
    [{ commandId: 7, state: 'stopped' }, true],
    [{ commandId: 7, state: 'error' }, true],
  ])('a chat preview with last id 7 stops on %o: %s', (fields, stops) => {
    expect(chatPreviewStopsOn(status(fields), 7)).toBe(stops);
  });
});

describe('applyPreviewStatus', () => {
  // The local clock was synced at 1000 ms at 1 s and has played on for 1.5 s by 2500 ms.
  const playingView: PreviewOwnerView = {
    clock: { playing: true, position: 1, rangeStart: 0, rangeEnd: 10, rate: 1, loop: false, syncedAt: 1000 },
    cue: 0.5,
    phase: 'playing',
    playing: true,
  };
  it.each<[string, PreviewOwnerView, Partial<AudioPreviewStatus>, ApplyStatusOptions, { position: number; cue: number; phase: string; playing: boolean }]>([
    ['a play answer takes the status position as clock and cue', playingView, { position: 2 }, {}, { position: 2, cue: 2, phase: 'playing', playing: true }],
    ['a configure answer keeps the extrapolated playhead', playingView, { position: 2 }, { preservePosition: true }, { position: 2.5, cue: 0.5, phase: 'playing', playing: true }],
    ['…clamped into the new range', playingView, { rangeStart: 3, rangeEnd: 6 }, { preservePosition: true }, { position: 3, cue: 0.5, phase: 'playing', playing: true }],
    ['…but not with a clock of submitted frames', playingView, { position: 2, clockSource: 'submitted_frames' }, { preservePosition: true }, { position: 2, cue: 2, phase: 'playing', playing: true }],
    ['…nor when the local phase is not playing', { ...playingView, phase: 'starting' }, { position: 2 }, { preservePosition: true }, { position: 2, cue: 2, phase: 'playing', playing: true }],
    ['a stop answer puts the clock at the cue', playingView, { state: 'stopped', playing: false, position: 4 }, { preserveCue: true }, { position: 0.5, cue: 0.5, phase: 'stopped', playing: false }],
    ['"preparing" shows as starting', playingView, { state: 'preparing', playing: false }, {}, { position: 2, cue: 2, phase: 'starting', playing: false }],
  ])('%s', (_name, view, fields, options, expected) => {
    const next = applyPreviewStatus(view, status(fields), options, 2500);
    expect({ position: next.clock?.position, cue: next.cue, phase: next.phase, playing: next.playing }).toEqual(expected);
    expect(next.clock?.syncedAt).toBe(2500);
  });
});
