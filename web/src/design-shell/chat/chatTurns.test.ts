import { describe, expect, it } from 'vitest';
import type { ChatComposition, ChatMessage, ChatTurn, TimelineStep } from './chatTypes';
import { buildChatTurns, completeCompositionSteps, turnTokenUsage } from './chatTurns';

const user = (id: number, text: string, metadata: Record<string, unknown> = {}): ChatMessage => ({ id, chat_id: 1, role: 'user', message: text, metadata_json: JSON.stringify(metadata) });
const assistant = (id: number, metadata: Record<string, unknown> = {}): ChatMessage => ({ id, chat_id: 1, role: 'assistant', message: 'ok', metadata_json: metadata });
const composition = (id: string, fields: Partial<ChatComposition> = {}): ChatComposition => ({ id, clips: [{ id: 'c1', assetId: 1 }], ...fields });
const summary = (turns: ChatTurn[]) => turns.map((turn) => ({ turnId: turn.turnId, user: turn.userMessage?.id ?? null, answers: turn.assistantMessages.map((m) => m.id) }));

describe('buildChatTurns: grouping', () => {
  it('puts each message in its turn, by its own id, the recorded one, or the current turn', () => {
    const messages = [assistant(1), user(2, 'a'), assistant(3), user(4, 'b', { turnId: 'B' }), assistant(5, { turn_id: 'A-late' }), user(6, 'c'), assistant(7)];
    const { turns } = buildChatTurns(messages, new Map(), [], new Map([[6, 'C']]));
    expect(summary(turns)).toEqual([
      { turnId: 'assistant-1', user: null, answers: [1] },
      { turnId: 'message-2', user: 2, answers: [3] },
      { turnId: 'B', user: 4, answers: [] },
      { turnId: 'A-late', user: null, answers: [5] },
      { turnId: 'C', user: 6, answers: [7] },
    ]);
  });

  it('assigns compositions by turn, else by source message, else leaves them unassigned', () => {
    const messages = [user(2, 'a', { turnId: 'A' }), user(4, 'b')];
    const compositions = [composition('x', { turnId: 'A' }), composition('y', { source_message_id: 4 }), composition('z', { turnId: 'gone' })];
    const { turns, unassignedCompositions } = buildChatTurns(messages, {}, compositions);
    expect(turns.map((turn) => turn.compositions.map((c) => c.id))).toEqual([['x'], ['y']]);
    expect(unassignedCompositions.map((c) => c.id)).toEqual(['z']);
  });
});

describe('buildChatTurns: live steps', () => {
  const placeholders: TimelineStep[] = [
    { turnId: 'T', kind: 'sound-intent', status: 'completed' },
    { turnId: 'T', kind: 'sound-search', status: 'running' },
    { turnId: 'T', kind: 'sound-rank', status: 'running' },
    { turnId: 'T', kind: 'sound-arrange', status: 'running' },
    { turnId: 'T', id: 'synthetic-clarification', kind: 'clarification', status: 'running' },
  ];

  it('drops every placeholder of the turn once a server stage arrives', () => {
    const stored = user(2, 'door', { turnId: 'T', turnTrace: { steps: [{ kind: 'sound-intent', status: 'running' }] } });
    const { turns } = buildChatTurns([stored], new Map([['T', [...placeholders, { turnId: 'T', id: 'search', status: 'running' }]]]), []);
    expect(turns[0]?.timeline).toEqual([{ turnId: 'T', id: 'search', status: 'running' }]);
  });

  it('keeps placeholders while no server stage is known and creates a turn for live steps alone', () => {
    const { turns } = buildChatTurns([], new Map([['T', placeholders]]), []);
    expect(turns.map((turn) => turn.turnId)).toEqual(['T']);
    expect(turns[0]?.timeline).toHaveLength(5);
  });
});

describe('buildChatTurns: a finished composition completes the sound stages', () => {
  const roles = { candidateAvailability: { roles: [{ role: 'impact' }, { role: 'debris' }, { role: 'tail' }] } };

  it.each([
    [
      'English',
      'a heavy door slam',
      [
        { title: 'Search the sound library', detail: 'Finished searching 3 sound roles.' },
        { title: 'Evaluate sound candidates', detail: 'Sound candidates have been evaluated and ranked.' },
        { title: 'Arrange sounds', detail: 'Available sounds have been arranged.' },
      ],
    ],
    [
      'Chinese',
      '沉重的关门声',
      [
        { title: '检索声音库', detail: '已完成 3 个声音角色的检索。' },
        { title: '评估候选声音', detail: '已完成候选声音的评估与排序。' },
        { title: '编排声音', detail: '已完成可用声音的位置与层级编排。' },
      ],
    ],
  ])('in %s', (_language, text, expected) => {
    const { turns } = buildChatTurns([user(2, text, { turnId: 'T' })], {}, [composition('x', { turnId: 'T', updatedAt: 500, clips: [{ id: 'c1', assetId: 1, role: 'impact' }], ...roles })]);
    expect(turns[0]?.timeline).toEqual(
      expected.map((step, index) => ({ ...step, id: ['search', 'rank', 'arrange'][index], kind: ['search', 'rank', 'arrange'][index], turnId: 'T', sequence: 4 + index, status: 'completed', timestamp: 500 })),
    );
  });

  it('keeps a completed stage detail, the later time, and sorts by sequence with unsequenced steps last', () => {
    const trace = {
      turnId: 'T',
      turnTrace: {
        steps: [
          { id: 'note', title: 'Note' },
          { id: 'rank', detail: 'Ranked 12 sounds', status: 'done', timestamp: 900, sequence: 9 },
          { id: 'search', detail: 'Partial', status: 'running' },
          { id: 'parse_natural_language', sequence: 1 },
        ],
      },
    };
    const empty = composition('x', { turnId: 'T', clips: [], createdAt: 300, candidateShortages: [{ role: 'wind' }] });
    const { turns } = buildChatTurns([user(2, 'wind', trace)], {}, [empty]);
    expect(turns[0]?.timeline.map((step) => [step.id, step.detail, step.timestamp])).toEqual([
      ['parse_natural_language', undefined, undefined],
      ['search', 'Finished searching 1 sound roles.', 300],
      ['arrange', 'Search results for each sound role were kept.', 300],
      ['rank', 'Ranked 12 sounds', 900],
      ['note', undefined, undefined],
    ]);
  });

  it('changes nothing without a shown composition and takes the newest one as reference', () => {
    const turn: ChatTurn = { turnId: 'T', userMessage: null, assistantMessages: [], timeline: [], compositions: [composition('dead', { status: 'failed' })] };
    expect(completeCompositionSteps(turn)).toBe(turn);
    const withTwo = { ...turn, compositions: [composition('a', { updatedAt: 10, prompt: '门' }), composition('b', { updatedAt: 10, prompt: 'door', clips: [], candidateShortages: [{ role: 'x' }] })] };
    const search = completeCompositionSteps(withTwo, () => 77).timeline[0];
    expect(search).toMatchObject({ id: 'search', detail: 'Finished searching 1 sound roles.', timestamp: 10 });
  });
});

describe('turnTokenUsage', () => {
  const turn = (compositions: ChatComposition[], answers: ChatMessage[]): ChatTurn => ({ turnId: 't', userMessage: null, assistantMessages: answers, timeline: [], compositions });

  it('takes the newest composition with valid usage, else the newest answer', () => {
    const compositions = [composition('a', { tokenUsage: { inputTokens: 1, outputTokens: 1 } }), composition('b', { tokenUsage: { inputTokens: 0, outputTokens: 0 } })];
    expect(turnTokenUsage(turn(compositions, []))).toEqual({ inputTokens: 1, outputTokens: 1, totalTokens: 2 });
    const answers = [assistant(1, { tokenUsage: { prompt_tokens: 4, completion_tokens: 1 } }), assistant(2, { tokenUsage: { prompt_tokens: 10, completion_tokens: 5 } })];
    expect(turnTokenUsage(turn([composition('c')], answers))).toEqual({ inputTokens: 10, outputTokens: 5, totalTokens: 15 });
    expect(turnTokenUsage(turn([], [assistant(3)]))).toBeNull();
  });
});
