import { describe, expect, it } from 'vitest';
import { SoundSearchLearningContext } from './soundSearchLearningContext';

const list = [5, 3, 7, 9, 11, 20, 30];

function contextWith(query: string, auditioned: unknown[]): SoundSearchLearningContext {
  const context = new SoundSearchLearningContext();
  context.setQuery(query);
  auditioned.forEach((id) => context.noteAuditioned(id));
  return context;
}

describe('search learning context', () => {
  it('gives the last three auditioned sounds above the taken one, in list order', () => {
    expect(contextWith(' rain ', [11, 5, 9, 7]).contextFor([20], list)).toEqual({ query: 'rain', previewedAboveIds: [7, 9, 11] });
  });

  it.each<[string, string, unknown[], number[], number[]]>([
    ['no query', '   ', [5, 7], [20], []],
    ['only sounds above count', 'rain', [30, 3], [20], [3]],
    ['the first taken sound in list order decides', 'rain', [5, 3, 7], [20, 3], [5]],
    ['a taken sound not in the list', 'rain', [5], [99], []],
    ['ids that are not positive integers are ignored', 'rain', [0, -3, 2.5, '5', 5], [20], [5]],
  ])('%s', (_what, query, auditioned, taken, expected) => {
    expect(contextWith(query, auditioned).contextFor(taken, list).previewedAboveIds).toEqual(expected);
  });

  it('forgets the auditioned sounds when the query changes, not when it is set again', () => {
    const context = contextWith('rain', [5]);
    context.setQuery('rain ');
    expect(context.contextFor([20], list).previewedAboveIds).toEqual([5]);
    context.setQuery('wind');
    expect(context.contextFor([20], list)).toEqual({ query: 'wind', previewedAboveIds: [] });
  });
});
