import { describe, expect, it } from 'vitest';
import { summarizeCandidateRoles } from './candidateRoles';
import type { ChatComposition, ChatMessage } from './chatTypes';
import { messageClarification, parseClarification, parseClarificationOptions } from './clarifications';
import { isShownComposition, mergeCompositions, parseComposition, upsertComposition } from './compositionModel';
import { isChatMessageRecord, messageSteps, messageTurnId, parseMetadata, readTokenUsage, readTurnTrace } from './messageMetadata';

const message = (fields: Partial<ChatMessage>): ChatMessage => ({ id: 5, chat_id: 2, role: 'user', message: 'door', ...fields });

describe('message metadata', () => {
  it.each<[string, ChatMessage['metadata_json'], Record<string, unknown>]>([
    ['JSON text', '{"turnId":"t1"}', { turnId: 't1' }],
    ['an object', { turn_id: 't2' }, { turn_id: 't2' }],
    ['invalid JSON', '{"turn', {}],
    ['a JSON list', '[1]', {}],
    ['nothing', null, {}],
  ])('reads %s', (_name, metadata, expected) => {
    expect(parseMetadata(message({ metadata_json: metadata }))).toEqual(expected);
  });

  it('takes the turn from the trace before the metadata, the trace itself as text or object', () => {
    expect(messageTurnId(message({ metadata_json: { turnId: 'outer', turnTrace: '{"turn_id":"inner"}' } }))).toBe('inner');
    expect(messageTurnId(message({ metadata_json: { turn_id: 'outer', turn_trace: { steps: [] } } }))).toBe('outer');
    expect(readTurnTrace(message({ metadata_json: { turnTrace: 'broken{' } }))).toEqual({});
    expect(messageTurnId(message({}))).toBe('');
  });

  it('reads stored steps with the turn id, else "message-" and the id', () => {
    const stored = message({ metadata_json: JSON.stringify({ turnTrace: { timeline: [{ id: 'search', status: 'done' }, 'junk', { id: 'search', detail: 'more' }] } }) });
    expect(messageSteps(stored)).toEqual([{ turnId: 'message-5', id: 'search', detail: 'more', status: 'completed' }]);
  });

  it.each<[unknown, boolean]>([
    [{ message: 'x', chat_id: 1 }, true],
    [{ message: 'x' }, false],
    [{ message: 3, chat_id: 1 }, false],
    ['x', false],
  ])('%j is a message record: %s', (value, expected) => {
    expect(isChatMessageRecord(value)).toBe(expected);
  });
});

describe('readTokenUsage', () => {
  it.each<[unknown, ReturnType<typeof readTokenUsage>]>([
    [{ prompt_tokens: 10, completion_tokens: 5 }, { inputTokens: 10, outputTokens: 5, totalTokens: 15 }],
    [{ inputTokens: 1, output_tokens: 2, total_tokens: 9 }, { inputTokens: 1, outputTokens: 2, totalTokens: 9 }],
    [{ prompt_tokens: 0, completion_tokens: 0 }, null],
    [{ inputTokens: -1, outputTokens: 5 }, null],
    [{ inputTokens: '3', outputTokens: 5 }, null],
    [{ inputTokens: 3, totalTokens: Number.NaN }, null],
    [null, null],
  ])('%j gives %j', (value, expected) => {
    expect(readTokenUsage(value)).toEqual(expected);
  });
});

describe('clarifications', () => {
  const options = (n: number) => Array.from({ length: n }, (_, i) => ({ id: `o${i}`, label: `Option ${i}` }));

  it('keeps the first five entries only, skipping those without a label', () => {
    const list = [{ value: 'v', subtitle: 's' }, { id: 'x' }, 'text', ...options(5)];
    expect(parseClarificationOptions(list)).toEqual([
      { id: 'v', label: 'v', description: 's' },
      { id: 'o0', label: 'Option 0' },
      { id: 'o1', label: 'Option 1' },
    ]);
    expect(parseClarificationOptions([{ title: 'T' }, { label: 'L', optionId: 'p' }])).toEqual([
      { id: 'option-1', label: 'T' },
      { id: 'p', label: 'L' },
    ]);
  });

  it('keeps 5 of 7 options, accepts "already_answered" and refuses the final statuses', () => {
    const payload = { clarification: { id: 'c1', turnId: 't', question: 'Which door?', options: options(7), status: 'already_answered' } };
    expect(parseClarification(payload)?.options).toHaveLength(5);
    for (const status of ['answered', 'Resolved', 'cancelled', 'canceled', 'completed', 'dismissed']) {
      expect(parseClarification({ ...payload.clarification, status })).toBeNull();
    }
  });

  it.each([
    ['no options', { id: 'c', turnId: 't', question: 'q', options: [] }],
    ['no question', { id: 'c', turnId: 't', options: options(1) }],
    ['no turn', { id: 'c', question: 'q', options: options(1) }],
    ['no id', { turnId: 't', question: 'q', options: options(1) }],
  ])('is null with %s', (_name, payload) => {
    expect(parseClarification(payload)).toBeNull();
  });

  it('reads the object first, then the payload, then the fallback', () => {
    const payload = { chatId: 9, reason: 'outer reason', pendingClarification: { clarification_id: 'c', question: 'q', options: options(1), allow_custom: 1 } };
    expect(parseClarification(payload, { turnId: 'ft', sourceText: 'door', sourceMessageId: -2 })).toEqual({
      id: 'c',
      chatId: 9,
      turnId: 'ft',
      question: 'q',
      reason: 'outer reason',
      sourceText: 'door',
      options: [{ id: 'o0', label: 'Option 0' }],
      allowCustom: true,
    });
  });

  it('reads a pending clarification from a user message only', () => {
    const metadata = { turnId: 't7', turnTrace: { pending_clarification: { id: 'c', question: 'Loud or soft?', options: options(2) } } };
    expect(messageClarification(message({ metadata_json: metadata }))).toMatchObject({ id: 'c', chatId: 2, turnId: 't7', sourceMessageId: 5, sourceText: 'door' });
    expect(messageClarification(message({ role: 'assistant', metadata_json: metadata }))).toBeNull();
    expect(messageClarification(message({}))).toBeNull();
  });
});

describe('compositions', () => {
  const composition = (id: string, fields: Partial<ChatComposition> = {}): ChatComposition => ({ id, clips: [{ id: 'c', assetId: 1 }], ...fields });

  it('parses a payload or its composition member', () => {
    expect(parseComposition({ composition: composition('a') })?.id).toBe('a');
    expect(parseComposition(composition('b'))?.id).toBe('b');
    expect(parseComposition({ id: 3, clips: [] })).toBeNull();
    expect(parseComposition({ id: 'x', clips: {} })).toBeNull();
  });

  it('replaces in place, appends new ones and keeps video compositions out', () => {
    const video = composition('v', { videoSound: { markerCount: 1 } });
    const merged = mergeCompositions([composition('a', { prompt: 'old' }), video, composition('b'), composition('a', { prompt: 'new' })]);
    expect(merged.map((entry) => [entry.id, entry.prompt])).toEqual([
      ['a', 'new'],
      ['b', undefined],
    ]);
    expect(upsertComposition([video, composition('a')], composition('v2', { videoSound: {} }))).toEqual([composition('a')]);
  });

  it.each<[string, ChatComposition, boolean]>([
    ['with clips', composition('a'), true],
    ['failed', composition('a', { status: 'Failed' }), false],
    ['cancelled', composition('a', { status: 'canceled' }), false],
    ['a video', composition('a', { videoSound: {} }), false],
    ['empty without role data', composition('a', { clips: [] }), false],
    ['empty with declared roles', composition('a', { clips: [], candidateShortages: [{ role: 'impact' }] }), true],
  ])('%s is shown: %s', (_name, value, shown) => {
    expect(isShownComposition(value)).toBe(shown);
  });
});

describe('summarizeCandidateRoles', () => {
  const roles = [
    { layerId: 'L1', role: 'impact' },
    { eventId: 'E2', role: 'debris' },
    { role: 'tail' },
  ];
  it.each<[string, Record<string, unknown>, { hasMetadata: boolean; totalRoles: number }]>([
    [
      '2 clips, 3 declared roles, one unclaimed',
      { clips: [{ layerId: 'L1' }, { eventId: 'E2' }], candidateAvailability: { roles } },
      { hasMetadata: true, totalRoles: 3 },
    ],
    ['a declared total of 5', { clips: [{ layerId: 'L1' }], candidate_availability: { roles, total_roles: 5 } }, { hasMetadata: true, totalRoles: 5 }],
    ['no availability data', { clips: [{}, {}] }, { hasMetadata: false, totalRoles: 2 }],
    ['roles matched by name', { clips: [{ layerRole: ' tail ' }], candidateShortages: roles }, { hasMetadata: true, totalRoles: 3 }],
    [
      'a clip whose layer differs claims nothing even when its role matches',
      { clips: [{ layerId: 'L9', role: 'impact' }], candidateAvailability: { roles: [{ layerId: 'L1', role: 'impact' }] } },
      { hasMetadata: true, totalRoles: 2 },
    ],
    ['more clips than roles', { clips: [{}, {}, {}], candidateAvailability: { roles: [{ role: 'x' }], totalRoles: 1 } }, { hasMetadata: true, totalRoles: 4 }],
    ['availability as a list does not count', { clips: [], candidateAvailability: [] }, { hasMetadata: false, totalRoles: 0 }],
  ])('%s', (_name, composition, expected) => {
    expect(summarizeCandidateRoles(composition)).toEqual(expected);
  });
});
