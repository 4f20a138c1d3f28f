import { cleanup } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fetchChatMessages, fetchChatSessions, fetchSessionCompositions, openChatSocket } from './chatSessionsApi';
import { renderController, scriptedSockets, step, type ScriptedSocket } from './chatControllerTestkit';
import type { ChatSessionMessages, ChatWorkflow } from './chatTypes';
import { emitPageEvent, listenPageEvent, pageEvents } from '../../desktopShell/pageEvents';
import { notifyChatSessionDeleted } from './chatSessionDeletion';

vi.mock('./chatSessionsApi', () => ({
  openChatSocket: vi.fn(),
  fetchChatMessages: vi.fn(),
  fetchChatSessions: vi.fn(),
  fetchSessionCompositions: vi.fn(),
}));

let script: ReturnType<typeof scriptedSockets>;
let view: ReturnType<typeof renderController>;

beforeEach(() => {
  script = scriptedSockets();
  vi.mocked(openChatSocket).mockImplementation(script.open);
  vi.mocked(fetchChatSessions).mockResolvedValue([]);
  vi.mocked(fetchSessionCompositions).mockResolvedValue([]);
  vi.mocked(fetchChatMessages).mockResolvedValue({ messages: [], workflow: null, videoSoundJob: null });
});
afterEach(() => {
  view?.dispose();
  cleanup();
  vi.clearAllMocks();
});

const stagedPlan = (turnId: string, extra: Partial<ChatWorkflow> = {}): ChatWorkflow => ({
  workflowId: 'wf-1',
  chatId: 7,
  status: 'staged',
  steps: [{ id: 'step-1' }],
  turnId,
  createdAt: 100,
  updatedAt: 100,
  planFingerprint: 'fp-1',
  confirmationToken: 'token-1',
  canExecute: true,
  ...extra,
});

/** Sends a turn and plays its acceptance in chat 7; answers the turn id and its socket. */
async function sendInChat7(text = 'find doors'): Promise<{ turnId: string; socket: ScriptedSocket }> {
  let turnId: string | null = null;
  await step(async () => {
    turnId = await view.controller().send(text);
  });
  const socket = script.last();
  await step(() => socket.emit('session', { chatId: 7, turnId }));
  return { turnId: turnId as unknown as string, socket };
}

describe('the send frame', () => {
  it('carries its keys in order, the trimmed text, the sorted scope and only the options given', async () => {
    view = renderController({ initialSession: 'new' }, { databaseIds: [5, 2, 9] });
    let turnId: string | null = null;
    await step(async () => {
      turnId = await view.controller().send('  layered door slam  ', {
        mode: 'sound_composition',
        skill: { id: 'sound_composition', versionId: 'v1' },
        audioAttachments: [{ name: 'ref.wav', path: '/lib/ref.wav' }],
      });
    });
    const [raw] = script.last().raw;
    expect(Object.keys(JSON.parse(raw as string))).toEqual(['type', 'chatId', 'text', 'mode', 'skill', 'audioAttachments', 'locale', 'clientTurnId', 'databaseIds']);
    expect(JSON.parse(raw as string)).toMatchObject({ chatId: null, text: 'layered door slam', locale: 'en-US', clientTurnId: turnId, databaseIds: [2, 5, 9] });
    expect(view.controller().compositionBusy).toBe(true);
  });

  it.each([
    ['empty text alone', '', {}, null],
    ['blank text alone', '   ', {}, null],
    ['empty text with a skill', '', { skill: { id: 'tidy', versionId: 'v2' } }, ''],
    ['empty text with an attachment', '', { audioAttachments: [{ name: 'a.wav' }] }, ''],
  ])('%s', async (_name, text, options, sentText) => {
    view = renderController();
    let answer: string | null = 'unset';
    await step(async () => {
      answer = await view.controller().send(text, options);
    });
    if (sentText === null) {
      expect(answer).toBeNull();
      expect(script.sockets).toHaveLength(0);
    } else {
      expect(script.last().sent[0]).toMatchObject({ type: 'send', text: sentText, databaseIds: null });
      expect(Object.keys(script.last().sent[0] as object)).not.toContain(text === '' && 'skill' in options ? 'audioAttachments' : 'skill');
    }
  });

  it('runs a turn under StrictMode, whose effects are disposed and run again', async () => {
    view = renderController({ initialSession: 'new' }, { strict: true });
    const { socket } = await sendInChat7();
    await step(() => socket.emit('assistant.start'));
    await step(() => socket.emit('assistant.delta', { text: 'still here' }));
    expect(view.controller().streamText).toBe('still here');
    expect(view.controller().activeChatId).toBe(7);
  });

  it('is refused while a turn runs', async () => {
    view = renderController();
    await sendInChat7();
    let second: string | null = 'unset';
    await step(async () => {
      second = await view.controller().send('again');
    });
    expect(second).toBeNull();
    expect(script.sockets).toHaveLength(1);
  });
});

describe('streaming and the status table', () => {
  it('shows the pieces of the answer as they come and clears them on a reset', async () => {
    view = renderController();
    const { socket } = await sendInChat7();
    expect(view.controller().status).toBe('connecting');
    await step(() => socket.emit('assistant.start'));
    await step(() => socket.emit('assistant.delta', { text: 'Hel' }));
    await step(() => socket.emit('assistant.delta', { text: 'lo' }));
    expect(view.controller().streamText).toBe('Hello');
    expect(view.controller().isBusy).toBe(true);
    await step(() => socket.emit('assistant.reset'));
    expect(view.controller().streamText).toBe('');
    expect(view.controller().status).toBe('thinking');
  });

  it.each<[string, Array<[string, Record<string, unknown>]>, string]>([
    ['a working state', [['status', { state: 'searching' }]], 'thinking'],
    ['status ready', [['status', { state: 'ready' }]], 'ready'],
    ['the answer starts', [['assistant.start', {}]], 'receiving'],
    ['the answer is done', [['assistant.start', {}], ['assistant.done', {}]], 'ready'],
    ['the turn is done', [['turn.done', { chatId: 7 }]], 'ready'],
    ['a staged plan of another turn', [['plan', { workflow: { ...stagedPlan('older') } }]], 'staged'],
    ['a running workflow', [['workflow.start', { workflow: { ...stagedPlan('older'), status: 'running' } }]], 'executing'],
    ['a failed workflow', [['workflow.done', { workflow: { ...stagedPlan('older'), status: 'failed' } }]], 'error'],
    ['a terminal intent', [['sound.intent', { status: 'failed' }]], 'ready'],
    ['a going intent', [['sound.intent', { intent: { intent: 'sound_search', events: [{ layers: [1, 2] }] } }]], 'thinking'],
    ['an intent cleared', [['sound.intent.clear', { reason: 'no-results' }]], 'ready'],
    ['cancelled', [['assistant.start', {}], ['cancelled', {}]], 'ready'],
    ['an error without workflow', [['error', { code: 'X', message: 'Broken.' }]], 'error'],
  ])('%s', async (_name, events, status) => {
    view = renderController();
    const { socket } = await sendInChat7();
    for (const [event, payload] of events) await step(() => socket.emit(event, payload));
    expect(view.controller().status).toBe(status);
  });

  it('a socket that fails during the turn toasts and shows the error; one that closes ends the turn', async () => {
    view = renderController();
    const first = await sendInChat7();
    await step(() => first.socket.fail());
    expect(view.toasts).toEqual(['WebSocket connection failed.']);
    expect(view.controller().status).toBe('error');
    const second = await sendInChat7('next one');
    await step(() => second.socket.emit('status', { state: 'thinking' }));
    await step(() => second.socket.close());
    expect(view.controller().status).toBe('ready');
  });
});

describe('switching the view', () => {
  const session = (id: number, message_count: number) => ({ id, title: `chat ${id}`, message_count, updated_at: '', last_opened_at: '', created_at: '' });

  it('opens the latest chat with messages under the current key, follows open-chat events and leaves a deleted chat', async () => {
    vi.mocked(fetchChatSessions).mockResolvedValue([session(4, 0), session(5, 2), session(3, 1)]);
    view = renderController({ initialSession: 'latest' });
    await step();
    expect(view.controller().sessions.map((entry) => entry.id)).toEqual([5, 3]);
    expect(view.controller()).toMatchObject({ activeChatId: 5, conversationKey: 'new:0' });

    await step(() => emitPageEvent(pageEvents.openChat, { chatId: 3 }));
    expect(view.controller()).toMatchObject({ activeChatId: 3, conversationKey: 'chat:3' });

    await step(() => notifyChatSessionDeleted(3));
    expect(view.controller()).toMatchObject({ activeChatId: null, conversationKey: 'new:1', status: 'ready' });
  });

  it('keeps the objects of unchanged turns when the shown chat is read again, and renews only a changed turn', async () => {
    const answerOf = (lastAnswer: string): ChatSessionMessages => ({
      messages: [
        { id: 1, chat_id: 5, role: 'user', message: 'door', metadata_json: JSON.stringify({ turnId: 't1' }) },
        { id: 2, chat_id: 5, role: 'assistant', message: 'found doors', metadata_json: JSON.stringify({ turnId: 't1' }) },
        { id: 3, chat_id: 5, role: 'user', message: 'gate', metadata_json: JSON.stringify({ turnId: 't2' }) },
        { id: 4, chat_id: 5, role: 'assistant', message: lastAnswer, metadata_json: JSON.stringify({ turnId: 't2' }) },
      ],
      workflow: null,
      videoSoundJob: null,
    });
    let lastAnswer = 'found gates';
    // Every read answers new objects, as a real response does.
    vi.mocked(fetchChatMessages).mockImplementation(async () => answerOf(lastAnswer));
    vi.mocked(fetchChatSessions).mockResolvedValue([session(5, 4)]);
    view = renderController({ initialSession: 'latest' });
    await step();
    await step();
    const first = view.controller().turns;
    expect(first.map((turn) => turn.turnId)).toEqual(['t1', 't2']);

    await step(() => emitPageEvent(pageEvents.openChat, { chatId: 5 }));
    await step();
    expect(vi.mocked(fetchChatMessages).mock.calls.length).toBeGreaterThan(1);
    expect(view.controller().turns).toBe(first);

    lastAnswer = 'found iron gates';
    await step(() => emitPageEvent(pageEvents.openChat, { chatId: 5 }));
    await step();
    const changed = view.controller().turns;
    expect(changed[0]).toBe(first[0]);
    expect(changed[1]).not.toBe(first[1]);
    expect(changed[1]?.assistantMessages[0]?.message).toBe('found iron gates');
  });

  it('a new panel set to "new" opens nothing by itself', async () => {
    vi.mocked(fetchChatSessions).mockResolvedValue([session(5, 2)]);
    view = renderController({ initialSession: 'new' });
    await step();
    expect(view.controller().activeChatId).toBeNull();
    expect(view.controller().isEmpty).toBe(true);
  });
});

describe('stopping and the output marker', () => {
  it('marks the chat as producing output from the session to the end, and stop sends "cancel" and ends the turn', async () => {
    const marks: Array<[number, boolean]> = [];
    const stopMarks = listenPageEvent(pageEvents.chatOutputState, ({ chatId, active }) => marks.push([Number(chatId), Boolean(active)]));
    view = renderController();
    const { socket } = await sendInChat7();
    await step(() => socket.emit('assistant.start'));
    await step(() => socket.emit('assistant.delta', { text: 'half an ans' }));
    await step(() => view.controller().stop());
    stopMarks();
    expect(socket.sent.at(-1)).toEqual({ type: 'cancel' });
    expect(socket.readyState).toBe(WebSocket.CLOSED);
    expect(view.controller()).toMatchObject({ status: 'ready', streamText: '', isBusy: false });
    expect(marks).toEqual([
      [7, true],
      [7, false],
    ]);
    // Frames of the stopped turn change nothing any more.
    await step(() => socket.emit('assistant.delta', { text: 'late' }));
    expect(view.controller().streamText).toBe('');
  });
});

describe('video sound-design turns', () => {
  const videoSkill = { skill: { id: 'video_sound_design', versionId: 'v1' } };
  const answerWithJob = (status: string): ChatSessionMessages => ({ messages: [], workflow: null, videoSoundJob: { chatId: 7, turnId: 'video-turn', status } });

  it('stop names the running video turn and leaves its end to the sidecar', async () => {
    view = renderController();
    let turnId: string | null = null;
    await step(async () => {
      turnId = await view.controller().send('score this clip', videoSkill);
    });
    const socket = script.last();
    await step(() => socket.emit('session', { chatId: 7, turnId }));
    await step(() => socket.emit('status', { state: 'thinking' }));
    await step(() => view.controller().stop());
    expect(socket.sent.at(-1)).toEqual({ type: 'cancel', chatId: 7, turnId });
    expect(socket.readyState).toBe(WebSocket.OPEN);
    expect(view.controller().status).toBe('thinking');
    await step(() => socket.emit('cancelled', { turnId }));
    expect(view.controller().status).toBe('ready');
  });

  it('follows a stored live job, stops it on a socket of its own, and ends when the job reports its end', async () => {
    view = renderController({ initialSession: 'latest' });
    vi.mocked(fetchChatMessages).mockResolvedValue(answerWithJob('running'));
    await step(() => view.controller().openSession(7));
    await step();
    expect(view.controller()).toMatchObject({ status: 'thinking', isBusy: true, activeTurnId: 'video-turn' });

    await step(() => view.controller().stop());
    const only = script.last();
    expect(only.sent).toEqual([{ type: 'cancel', chatId: 7, turnId: 'video-turn' }]);
    await step(() => only.emit('cancelled', { turnId: 'video-turn' }));
    expect(only.readyState).toBe(WebSocket.CLOSED);

    const loads = vi.mocked(fetchSessionCompositions).mock.calls.length;
    vi.mocked(fetchChatMessages).mockResolvedValue(answerWithJob('cancelled'));
    await step(() => view.client.invalidateQueries({ queryKey: ['chat', 'messages', 7] }));
    await step();
    expect(view.controller().status).toBe('ready');
    expect(vi.mocked(fetchSessionCompositions).mock.calls.length).toBe(loads + 1);
  });
});

describe('frame acceptance', () => {
  it('drops frames of another turn and of an older socket', async () => {
    view = renderController();
    const first = await sendInChat7();
    await step(() => first.socket.emit('turn.done', { chatId: 7 }));
    const second = await sendInChat7('second request');
    await step(() => second.socket.emit('assistant.start'));
    await step(() => second.socket.emit('assistant.delta', { text: 'mine', turnId: second.turnId }));
    await step(() => second.socket.emit('assistant.delta', { text: 'foreign', turnId: 'someone-else' }));
    await step(() => second.socket.emit('assistant.delta', { text: 'clarified', clarification: { turnId: 'someone-else' } }));
    await step(() => first.socket.emit('assistant.delta', { text: 'stale' }));
    expect(view.controller().streamText).toBe('mine');
    expect(first.socket.readyState).toBe(WebSocket.CLOSED);
  });

  it('a new chat takes its id from the session event unless the view moved on', async () => {
    view = renderController();
    await step(() => view.controller().send('new chat please'));
    const socket = script.last();
    await step(() => socket.emit('session', { chatId: 12 }));
    expect(view.controller().activeChatId).toBe(12);
    expect(view.controller().acceptedTurn).toMatchObject({ chatId: 12, originKey: 'new:0' });

    await step(() => socket.emit('turn.done', { chatId: 12 }));
    await step(() => view.controller().startNewChat());
    await step(() => view.controller().send('another new chat'));
    const next = script.last();
    await step(() => view.controller().openSession(12)); // a running turn keeps its socket
    await step(() => next.emit('session', { chatId: 13 }));
    expect(view.controller().activeChatId).toBe(12);
    expect(next.readyState).toBe(WebSocket.OPEN);
  });
});

describe('plans', () => {
  const staged = (answer: ChatWorkflow): ChatSessionMessages => ({ messages: [], workflow: answer, videoSoundJob: null });

  it('a plan of the turn just sent is executed once, even when the plan event comes twice', async () => {
    view = renderController();
    const { turnId, socket } = await sendInChat7('plan tidy folders');
    vi.mocked(fetchChatMessages).mockResolvedValue(staged(stagedPlan(turnId)));
    await step(() => socket.emit('plan', { workflow: stagedPlan(turnId) }));
    await step(() => socket.emit('plan', { workflow: stagedPlan(turnId) }));
    await step();
    expect(socket.sent.filter((frame) => frame.type === 'execute_plan')).toEqual([
      { type: 'execute_plan', chatId: 7, workflowId: 'wf-1', planFingerprint: 'fp-1', confirmationToken: 'token-1' },
    ]);
    await step(() => socket.emit('workflow.start', { workflow: stagedPlan(turnId, { status: 'running', updatedAt: 150 }) }));
    expect(view.controller().status).toBe('executing');
    expect(view.controller().workflowActionPending).toBe(false);
  });

  it('a plan of an older turn is not executed', async () => {
    view = renderController();
    const { socket } = await sendInChat7('plan tidy folders');
    await step(() => socket.emit('plan', { workflow: stagedPlan('an-older-turn') }));
    expect(socket.types()).toEqual(['send']);
    expect(view.controller().status).toBe('staged');
  });

  it('a plan that changed since it was shown is refused with a toast and never executed', async () => {
    view = renderController();
    const { socket } = await sendInChat7('plan tidy folders');
    await step(() => socket.emit('plan', { workflow: stagedPlan('an-older-turn') }));
    vi.mocked(fetchChatMessages).mockResolvedValue(staged(stagedPlan('an-older-turn', { planFingerprint: 'fp-2' })));
    await step(() => view.controller().executePlan());
    expect(view.toasts).toEqual(['The task changed. Send your request again.']);
    expect(socket.types()).toEqual(['send']);
    expect(view.controller().workflowActionPending).toBe(false);
  });

  it('a plan that cannot start is refused', async () => {
    view = renderController();
    const { socket } = await sendInChat7('plan tidy folders');
    await step(() => socket.emit('plan', { workflow: stagedPlan('an-older-turn') }));
    vi.mocked(fetchChatMessages).mockResolvedValue(staged(stagedPlan('an-older-turn', { confirmationToken: '' })));
    await step(() => view.controller().executePlan());
    expect(view.toasts).toEqual(['The task could not start. Send your request again.']);
    expect(socket.types()).toEqual(['send']);
  });

  it('sending over a staged plan cancels it first, and its cancellation is not shown', async () => {
    view = renderController();
    const first = await sendInChat7('plan tidy folders');
    await step(() => first.socket.emit('plan', { workflow: stagedPlan('an-older-turn') }));
    await step(() => first.socket.emit('turn.done', { chatId: 7 }));
    expect(view.controller().status).toBe('staged');
    const second = await sendInChat7('never mind, find doors');
    expect(second.socket.sent.map((frame) => frame.type)).toEqual(['cancel_plan', 'send']);
    expect(second.socket.sent[0]).toEqual({ type: 'cancel_plan', chatId: 7, workflowId: 'wf-1', planFingerprint: 'fp-1' });
    await step(() => second.socket.emit('workflow.cancelled', { workflow: { ...stagedPlan('an-older-turn'), status: 'cancelled', updatedAt: 200 } }));
    expect(view.controller().workflow).toBeNull();
    expect(view.controller().status).toBe('connecting');
  });

  /** A plan executed in chat 7 runs; then chat 8 is shown and a request sent there is accepted. */
  async function planRunningThenSendInChat8() {
    view = renderController();
    const { turnId, socket: planSocket } = await sendInChat7('plan tidy folders');
    vi.mocked(fetchChatMessages).mockResolvedValue(staged(stagedPlan(turnId)));
    await step(() => planSocket.emit('plan', { workflow: stagedPlan(turnId) }));
    await step();
    expect(planSocket.types()).toEqual(['send', 'execute_plan']);
    const running = stagedPlan(turnId, { status: 'running', updatedAt: 150 });
    await step(() => planSocket.emit('workflow.start', { workflow: running, chatId: 7, turnId }));

    vi.mocked(fetchChatMessages).mockResolvedValue({ messages: [], workflow: null, videoSoundJob: null });
    await step(() => view.controller().openSession(8));
    let sent: string | null = null;
    await step(async () => {
      sent = await view.controller().send('find doors');
    });
    expect(sent).not.toBeNull();
    const other = script.last();
    expect(other).not.toBe(planSocket);
    await step(() => other.emit('session', { chatId: 8, turnId: sent }));
    return { turnId, planSocket, running, sent, other };
  }

  it('a running plan keeps its socket through a send in another chat and other chats shown, until the plan ends', async () => {
    const { turnId, planSocket, running, sent, other } = await planRunningThenSendInChat8();
    await step(() => other.emit('turn.done', { chatId: 8, turnId: sent }));
    await step(() => view.controller().openSession(9));
    expect(planSocket.readyState).toBe(WebSocket.OPEN);

    // The plan's progress still reaches its chat's cache, and its end lets the socket go.
    const cachedStatus = () => view.client.getQueryData<ChatSessionMessages>(['chat', 'messages', 7])?.workflow?.status;
    await step(() => planSocket.emit('workflow.progress', { workflow: { ...running, updatedAt: 160 }, chatId: 7, turnId }));
    expect(cachedStatus()).toBe('running');
    const completed = { ...running, status: 'completed', updatedAt: 170 };
    // Once the socket is let go the chat is read again: the sidecar has stored the plan's end.
    vi.mocked(fetchChatMessages).mockResolvedValue(staged(completed));
    await step(() => planSocket.emit('workflow.done', { workflow: completed, chatId: 7, turnId }));
    expect(planSocket.readyState).toBe(WebSocket.CLOSED);
    expect(cachedStatus()).toBe('completed');
  });

  it.each<[string, number, string, Record<string, unknown>, string]>([
    ['a failure of the plan, its chat not shown', 8, 'error', { code: 'WORKFLOW_FAILED', message: 'The plan could not finish.' }, 'failed'],
    ['the end of the plan, its chat shown again', 7, 'workflow.done', {}, 'completed'],
  ])("%s leaves the turn running in another chat as it is", async (_name, shownChat, event, extra, endStatus) => {
    const { turnId, planSocket, running, sent, other } = await planRunningThenSendInChat8();
    await step(() => other.emit('assistant.start', { chatId: 8, turnId: sent }));
    // During the answer in chat 8 the user may look at the plan's chat again.
    if (shownChat !== 8) await step(() => view.controller().openSession(shownChat));

    const ended = { ...running, status: endStatus, updatedAt: 170 };
    // The sidecar has stored the plan's end when its chat is read again.
    vi.mocked(fetchChatMessages).mockImplementation(async (chatId) => (chatId === 7 ? staged(ended) : { messages: [], workflow: null, videoSoundJob: null }));
    await step(() => planSocket.emit(event, { workflow: ended, chatId: 7, turnId, ...extra }));
    expect(planSocket.readyState).toBe(WebSocket.CLOSED);
    expect(view.client.getQueryData<ChatSessionMessages>(['chat', 'messages', 7])?.workflow?.status).toBe(endStatus);
    if (shownChat === 7) expect(view.controller().workflow?.status).toBe(endStatus);
    // The answer in chat 8 still runs: its socket is open and a new send waits for it.
    expect(view.controller().isBusy).toBe(true);
    expect(other.readyState).toBe(WebSocket.OPEN);
    let again: string | null = 'unset';
    await step(async () => {
      again = await view.controller().send('more doors');
    });
    expect(again).toBeNull();
    expect(other.readyState).toBe(WebSocket.OPEN);
  });

  it('an error with a WORKFLOW_ code for a chat not shown re-reads it without a toast', async () => {
    view = renderController();
    const { socket } = await sendInChat7();
    const refetch = vi.spyOn(view.client, 'refetchQueries');
    await step(() => socket.emit('error', { code: 'WORKFLOW_STALE', message: 'Stale.', chatId: 99 }));
    expect(view.toasts).toEqual([]);
    expect(refetch).toHaveBeenCalledWith(expect.objectContaining({ queryKey: ['chat', 'messages', 99] }));
  });
});

describe('clarifications', () => {
  const question = (turnId: string, id = 'clr-1') => ({
    clarification: { id, turnId, chatId: 7, question: 'Which door?', options: [{ id: 'a', label: 'Wood' }, { id: 'b', label: 'Metal' }] },
    sourceMessageId: 3,
  });

  it('an answer goes out with its keys; the cancel option sends a cancel and "cancelled" removes the card', async () => {
    view = renderController();
    const { turnId, socket } = await sendInChat7('door');
    await step(() => socket.emit('clarification.required', question(turnId)));
    expect(view.controller().pendingClarification).toMatchObject({ id: 'clr-1', sourceMessageId: 3 });
    expect(view.controller().status).toBe('ready');
    await step(() => view.controller().respondToClarification('missing-option'));
    expect(socket.types()).toEqual(['send']);
    await step(() => view.controller().cancelClarification());
    expect(socket.sent.at(-1)).toEqual({ type: 'clarification_cancel', chatId: 7, turnId, clarificationId: 'clr-1', sourceMessageId: 3 });
    await step(() => socket.emit('cancelled', { turnId }));
    expect(view.controller().pendingClarification).toBeNull();
  });

  it('the same question read from the stored messages first still ends the turn when its event comes', async () => {
    view = renderController();
    const { turnId, socket } = await sendInChat7('door');
    const stored = question(turnId);
    const userMessage = {
      id: 3,
      chat_id: 7,
      role: 'user' as const,
      message: 'door',
      metadata_json: JSON.stringify({ turnId, turnTrace: { turnId, pendingClarification: stored.clarification } }),
    };
    await step(() => view.client.setQueryData(['chat', 'messages', 7], { messages: [userMessage], workflow: null, videoSoundJob: null }));
    expect(view.controller().pendingClarification?.id).toBe('clr-1');
    expect(view.controller().status).toBe('connecting');
    await step(() => socket.emit('clarification.required', stored));
    expect(view.controller().status).toBe('ready');
    expect(view.controller().pendingClarification?.id).toBe('clr-1');
  });

  it('an accepted answer whose own socket drops before the turn ends ends the turn and says so', async () => {
    view = renderController();
    const { turnId, socket: turnSocket } = await sendInChat7('door');
    await step(() => turnSocket.emit('clarification.required', question(turnId)));
    // The turn's socket is gone (as after a reload): the answer opens a socket of its own.
    await step(() => turnSocket.close());
    await step(() => view.controller().respondToClarification('b'));
    const answerSocket = script.last();
    expect(answerSocket).not.toBe(turnSocket);
    expect(answerSocket.types()).toEqual(['clarification_response']);
    await step(() => answerSocket.emit('clarification.resolved', { clarification: { id: 'clr-1', status: 'answered' }, turnId }));
    expect(view.controller().status).toBe('thinking');

    await step(() => answerSocket.fail());
    await step(() => answerSocket.close());
    expect(view.toasts).toEqual(['WebSocket connection failed.']);
    expect(view.controller().status).toBe('error');
    expect(view.controller().isBusy).toBe(false);
    let next: string | null = null;
    await step(async () => {
      next = await view.controller().send('metal door');
    });
    expect(next).not.toBeNull();
  });

  it('a question that arrives after its id was answered is ignored', async () => {
    view = renderController();
    const { turnId, socket } = await sendInChat7('door');
    await step(() => socket.emit('clarification.required', question(turnId)));
    await step(() => view.controller().respondToClarification('b'));
    expect(socket.sent.at(-1)).toMatchObject({ type: 'clarification_response', optionId: 'b' });
    await step(() => socket.emit('clarification.resolved', { clarification: { id: 'clr-1', status: 'answered' }, turnId }));
    expect(view.controller().status).toBe('thinking');
    await step(() => socket.emit('clarification.required', question(turnId)));
    expect(view.controller().pendingClarification).toBeNull();
  });
});

describe('after the turn, and after the panel is gone', () => {
  it('a socket that fails after the turn ended (a sidecar restart) neither toasts nor shows the error', async () => {
    view = renderController();
    const { socket } = await sendInChat7();
    await step(() => socket.emit('assistant.done', { message: 'Done.' }));
    expect(view.controller().status).toBe('ready');
    await step(() => socket.fail());
    await step(() => socket.close());
    expect(view.toasts).toEqual([]);
    expect(view.controller().status).toBe('ready');
  });

  /** Holds every socket opening until `release` is called. */
  function gatedOpenings() {
    let release: () => void = () => {};
    const gate = new Promise<void>((resolve) => {
      release = resolve;
    });
    vi.mocked(openChatSocket).mockImplementation(async (onEvent) => {
      await gate;
      return script.open(onEvent);
    });
    return () => release();
  }

  it.each<[string, (turnId: string, socket: ScriptedSocket) => Promise<void>, () => unknown]>([
    [
      'a clarification answer',
      async (turnId, socket) => {
        await step(() =>
          socket.emit('clarification.required', {
            clarification: { id: 'clr-1', turnId, chatId: 7, question: 'Which door?', options: [{ id: 'a', label: 'Wood' }] },
          }),
        );
      },
      () => view.controller().respondToClarification('a'),
    ],
    [
      'a plan action',
      async () => {
        vi.mocked(fetchChatMessages).mockResolvedValue({ messages: [], workflow: stagedPlan('older-turn'), videoSoundJob: null });
        await step(() => view.client.invalidateQueries({ queryKey: ['chat', 'messages', 7] }));
        expect(view.controller().workflow?.status).toBe('staged');
      },
      () => view.controller().executePlan(),
    ],
  ])('the socket of %s that opens after the panel went away is closed', async (_name, prepare, act) => {
    view = renderController();
    const { turnId, socket } = await sendInChat7();
    await prepare(turnId, socket);
    await step(() => socket.close());
    const release = gatedOpenings();
    const opened = script.sockets.length;
    await step(() => void act());
    view.dispose();
    release();
    await step();
    expect(script.sockets.length).toBe(opened + 1);
    expect(script.last().readyState).toBe(WebSocket.CLOSED);
    expect(script.last().sent).toEqual([]);
  });

  it('the socket of a video stop that opens after the panel went away is closed', async () => {
    view = renderController({ initialSession: 'latest' });
    vi.mocked(fetchChatMessages).mockResolvedValue({ messages: [], workflow: null, videoSoundJob: { chatId: 7, turnId: 'video-turn', status: 'running' } });
    await step(() => view.controller().openSession(7));
    await step();
    const release = gatedOpenings();
    await step(() => view.controller().stop());
    view.dispose();
    release();
    await step();
    expect(script.last().readyState).toBe(WebSocket.CLOSED);
    expect(script.last().sent).toEqual([]);
  });

  it('a running workflow keeps its chat as the action\'s: a later error re-reads the chat', async () => {
    view = renderController();
    const { turnId, socket } = await sendInChat7('plan tidy folders');
    vi.mocked(fetchChatMessages).mockResolvedValue({ messages: [], workflow: stagedPlan(turnId), videoSoundJob: null });
    await step(() => socket.emit('plan', { workflow: stagedPlan(turnId) }));
    await step();
    await step(() => socket.emit('workflow.start', { workflow: stagedPlan(turnId, { status: 'running', updatedAt: 150 }) }));
    await step(() => socket.emit('workflow.progress', {}));
    const reads = vi.mocked(fetchChatMessages).mock.calls.length;
    await step(() => socket.emit('error', { code: 'STEP_FAILED', message: 'Step failed.' }));
    expect(vi.mocked(fetchChatMessages).mock.calls.length).toBeGreaterThan(reads);
  });

  it('a stored live video job is followed once the socket held by a plan action has closed', async () => {
    view = renderController({ initialSession: 'latest' });
    vi.mocked(fetchChatMessages).mockResolvedValue({ messages: [], workflow: stagedPlan('older-turn'), videoSoundJob: null });
    await step(() => view.controller().openSession(7));
    await step();
    await step(() => view.controller().cancelPlan());
    const actionSocket = script.last();
    expect(actionSocket.types()).toEqual(['cancel_plan']);
    await step(() => actionSocket.close());
    vi.mocked(fetchChatMessages).mockResolvedValue({ messages: [], workflow: null, videoSoundJob: { chatId: 7, turnId: 'video-turn', status: 'running' } });
    await step(() => view.client.invalidateQueries({ queryKey: ['chat', 'messages', 7] }));
    await step();
    expect(view.controller()).toMatchObject({ status: 'thinking', activeTurnId: 'video-turn' });
  });
});
