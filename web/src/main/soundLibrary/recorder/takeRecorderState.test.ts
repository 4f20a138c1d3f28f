import { describe, expect, it } from 'vitest';
import { takeStatusLabel, type TakePhase } from './takeRecorderState';

const base = { recording: false, searching: false, duration: 0, takePath: '', idleLabel: 'Take' };

describe('takeStatusLabel', () => {
  it.each<[string, TakePhase, Partial<typeof base>, string]>([
    ['a start being sent', 'starting', { recording: true }, 'Starting...'],
    ['a take being recorded', 'recording', { recording: true, duration: 2.5 }, '00:02.50'],
    // The sidecar still reports the recording until it has heard the stop.
    ['a stop being sent', 'stopping', { recording: true, duration: 3.1 }, 'Saving...'],
    ['a cancel being sent', 'stopping', { recording: true, takePath: '' }, 'Saving...'],
    ['a take search', 'analyzing', { takePath: '/takes/Take 1.wav' }, 'Analyzing...'],
    ['a take search while the phase says ready', 'ready', { searching: true, takePath: '/takes/Take 1.wav' }, 'Analyzing...'],
    ['a failed call', 'error', { takePath: '/takes/Take 1.wav' }, 'Recording error'],
    ['a finished take', 'ready', { takePath: '/takes/Take 1.wav' }, 'Take 1.wav'],
    ['nothing recorded', 'idle', {}, 'Take'],
  ])('reads for %s', (_case, phase, state, expected) => {
    expect(takeStatusLabel({ ...base, ...state, phase })).toBe(expected);
  });
});
