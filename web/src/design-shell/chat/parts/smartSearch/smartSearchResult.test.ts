import { describe, expect, it } from 'vitest';
import { parseSmartSearchResult } from './smartSearchResult';

const sound = (assetId: unknown, extra: Record<string, unknown> = {}) => ({ assetId, path: `/s/${String(assetId)}.wav`, name: `Sound ${String(assetId)}`, ...extra });
const metadata = (result: unknown) => JSON.stringify({ smartSearchResult: result });

describe('parseSmartSearchResult', () => {
  it('keeps at most six cards of the valid sounds, in order', () => {
    const sounds = [1, 2, 3, 4, 5, 6, 7, 8, 9].map((id) => sound(id));
    const parsed = parseSmartSearchResult(metadata({ query: 'door', sounds }));
    expect(parsed?.sounds.map((entry) => entry.assetId)).toEqual([1, 2, 3, 4, 5, 6]);
  });

  it('drops sounds without a positive integer id, a path or a name, and counts only kept ones', () => {
    const sounds = [
      sound(0),
      sound(-3),
      sound(2.5),
      sound('4'),
      { assetId: 5, name: 'no path' },
      { assetId: 6, path: '/p.wav' },
      sound(7, { path: 42 }),
      null,
      'text',
      sound(8, { score: 0.91, duration: 1.5 }),
      ...[9, 10, 11, 12, 13, 14].map((id) => sound(id)),
    ];
    const parsed = parseSmartSearchResult(metadata({ query: 'q', sounds }));
    expect(parsed?.sounds.map((entry) => entry.assetId)).toEqual([8, 9, 10, 11, 12, 13]);
    expect(parsed?.sounds[0]).toEqual({ assetId: 8, path: '/s/8.wav', name: 'Sound 8', score: 0.91, duration: 1.5 });
  });

  it('reads the warning and refining flag, and an already parsed object', () => {
    const parsed = parseSmartSearchResult({ smartSearchResult: { query: 'q', sounds: [sound(1, { score: 'high' })], warning: 'HTTP 429', refining: true } });
    expect(parsed).toEqual({ query: 'q', sounds: [{ assetId: 1, path: '/s/1.wav', name: 'Sound 1' }], warning: 'HTTP 429', refining: true });
  });

  it.each([
    ['invalid JSON', '{"smartSearchResult": '],
    ['no result', JSON.stringify({ other: 1 })],
    ['a result that is a list', metadata([])],
    ['a query that is not a text', metadata({ query: 3, sounds: [] })],
    ['sounds that are not a list', metadata({ query: 'q', sounds: { 0: sound(1) } })],
    ['null', null],
    ['a number', 12],
    ['JSON null', 'null'],
  ])('gives null, never a throw, for %s', (_what, input) => {
    expect(parseSmartSearchResult(input)).toBeNull();
  });
});
