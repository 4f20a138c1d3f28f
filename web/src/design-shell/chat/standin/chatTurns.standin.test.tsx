// The chat turn controller and the stand-in's /ws/chat end to end: each scenario of the stand-in's
// rule table, new chats, switching chats mid-turn, two panels sharing a plan, and a restart.
import { QueryClientProvider } from '@tanstack/react-query';
import { act, cleanup, renderHook, waitFor } from '@testing-library/react';
import { join } from 'node:path';
import type { ReactNode } from 'react';
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import type WebSocketClient from 'ws';
import { startSidecar, type StartedSidecar } from '../../../../e2e/harness/sidecar.mjs';
import { listenPageEvent, pageEvents } from '../../../desktopShell/pageEvents';
import { createQueryClient } from '../../createQueryClient';
import { fetchChatMessages, fetchChatSessions, fetchSessionCompositions } from '../chatSessionsApi';
import type { ChatWorkflow } from '../chatTypes';
import { parseMetadata, readTurnTrace } from '../messageMetadata';
import { useChatController } from '../useChatController';
import { bareChatSocket, standinClient, standinTarget } from './standinEndpoint';

vi.mock('../../../desktopShell/sidecarApi', async () => {
  const { standinClient: client } = await import('./standinEndpoint');
  return {
    ensureSidecarEndpoint: () => client.ensureSidecarEndpoint(),
    currentSidecarEndpoint: () => client.currentSidecarEndpoint(),
    resetSidecarEndpoint: () => client.resetSidecarEndpoint(),
    sidecarFetch: (path: string, options?: RequestInit & { headers?: Record<string, string> }) => client.sidecarFetch(path, options),
    sidecarJson: (path: string, options?: RequestInit & { headers?: Record<string, string> }) => client.sidecarJson(path, options),
    openSidecarSocket: (path: string) => client.openSidecarSocket(path),
  };
});

let sidecar: StartedSidecar;
const toasts: string[] = [];
let stopToasts = () => {};

beforeAll(async () => {
  sidecar = await startSidecar({ args: ['--test-chat-script'] });
  standinTarget.endpoint = { port: sidecar.port, token: sidecar.token };
  stopToasts = listenPageEvent(pageEvents.toast, ({ message }) => toasts.push(String(message)));
});
afterAll(async () => {
  stopToasts();
  await sidecar?.stop();
});
afterEach(() => {
  cleanup();
  toasts.length = 0;
});

function renderPanel(initialSession: 'latest' | 'new' = 'new') {
  const client = createQueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
  const view = renderHook(() => useChatController({ initialSession }), { wrapper });
  return { client, panel: () => view.result.current, unmount: view.unmount };
}

type Panel = ReturnType<typeof renderPanel>;

async function sendAndSettle(view: Panel, text: string, options = {}): Promise<string> {
  let turnId: string | null = null;
  await act(async () => {
    turnId = await view.panel().send(text, options);
  });
  expect(turnId).not.toBeNull();
  await waitFor(() => expect(['ready', 'staged', 'error']).toContain(view.panel().status), { timeout: 10000 });
  return turnId as unknown as string;
}

/** Sends frames on a bare socket and gathers events until `until` says so. */
function bareTurn(frames: Array<object | string>, until: (event: { event: string; payload: Record<string, unknown> }) => boolean) {
  const socket: WebSocketClient = bareChatSocket({ port: sidecar.port, token: sidecar.token });
  const events: Array<{ event: string; payload: Record<string, unknown> }> = [];
  return new Promise<typeof events>((resolve, reject) => {
    socket.on('open', () => frames.forEach((frame) => socket.send(typeof frame === 'string' ? frame : JSON.stringify(frame))));
    socket.on('message', (data) => {
      const event = JSON.parse(String(data)) as { event: string; payload: Record<string, unknown> };
      events.push(event);
      if (until(event)) {
        socket.close();
        resolve(events);
      }
    });
    socket.on('error', reject);
  });
}

const bareSend = (text: string, extra: object = {}) => ({
  type: 'send',
  chatId: null,
  text,
  mode: 'default',
  locale: 'en-US',
  clientTurnId: `bare-${Math.random().toString(36).slice(2)}`,
  databaseIds: null,
  ...extra,
});

describe('the rule table', () => {
  it('answers a search from the sound index in a new chat that takes its id from "session"', async () => {
    const view = renderPanel();
    const turnId = await sendAndSettle(view, 'noise burst');
    const chatId = view.panel().activeChatId;
    expect(chatId).toBeGreaterThan(0);
    expect(view.panel().acceptedTurn).toMatchObject({ turnId, chatId, originKey: 'new:0' });
    const stored = await fetchChatMessages(chatId as number);
    const answer = stored.messages.at(-1);
    expect(answer?.message).toContain('Noise Burst');
    const metadata = parseMetadata(answer);
    expect(metadata.smartSearchResult).toMatchObject({ query: 'noise burst', sounds: [expect.objectContaining({ name: 'Noise Burst.wav' })] });
    expect(metadata.tokenUsage).toMatchObject({ totalTokens: expect.any(Number) });
    expect(readTurnTrace(answer).turnId).toBe(turnId);
    await waitFor(() => expect(view.panel().turns.at(-1)?.assistantMessages.at(-1)?.message).toBe(answer?.message));
  });

  it('keeps the search within the chosen databases', async () => {
    const events = await bareTurn([bareSend('noise burst', { databaseIds: [999] })], (event) => event.event === 'turn.done');
    const done = events.find((event) => event.event === 'assistant.done');
    expect(String((done?.payload.message as { message: string }).message)).toContain('No sounds in the chosen databases');
  });

  it('finds sounds near the length of an attached file, and refuses a file outside the library', async () => {
    const view = renderPanel();
    const library = sidecar.library[0] as string;
    await sendAndSettle(view, 'like this one', { audioAttachments: [{ name: 'Noise Burst.wav', path: join(library, 'Noise Burst.wav') }] });
    const chatId = view.panel().activeChatId as number;
    const answer = (await fetchChatMessages(chatId)).messages.at(-1);
    expect(answer?.message).toMatch(/^Sounds near the length of Noise Burst\.wav \(1\.00 s\): Clicks 4 per second\.wav \(2\.00 s\), /);

    await sendAndSettle(view, 'like this', { audioAttachments: [{ name: 'passwd', path: '/etc/passwd' }] });
    expect(toasts).toContain('The attached file is outside the sound library folders.');
    expect(view.panel().status).toBe('error');
    expect((await fetchChatMessages(chatId)).messages).toHaveLength(2);
  });

  it('builds a composition with ranked candidates, and clears the intent when nothing fits', async () => {
    const view = renderPanel();
    const turnId = await sendAndSettle(view, 'noise chord', { mode: 'sound_composition' });
    await waitFor(() => expect(view.panel().compositions).toHaveLength(1));
    const composition = view.panel().composition;
    expect(composition?.clips.map((clip) => clip.name)).toEqual(['Noise Burst.wav', 'Chord C Major.wav']);
    expect(composition?.clips[0]?.candidates?.[0]).toMatchObject({ rank: 1 });
    expect(composition?.turnId).toBe(turnId);
    expect(await fetchSessionCompositions(view.panel().activeChatId as number)).toHaveLength(1);

    const cleared = await sendAndSettle(view, 'compose qqqq zzzz');
    const steps = view.panel().turns.find((turn) => turn.turnId === cleared)?.timeline ?? [];
    expect(steps.length).toBeGreaterThan(0);
    expect(view.panel().compositions).toHaveLength(1);
  });

  it('asks which sound is meant, goes on with the answer, and ends on a cancel', async () => {
    const view = renderPanel();
    await sendAndSettle(view, 'wav');
    const question = view.panel().pendingClarification;
    expect(question?.options.length).toBe(5);
    const chosen = question?.options[1];
    await act(() => view.panel().respondToClarification(chosen?.id as string));
    await waitFor(() => expect(view.panel().pendingClarification).toBeNull());
    await waitFor(() => expect(view.panel().status).toBe('ready'), { timeout: 10000 });
    const chatId = view.panel().activeChatId as number;
    await waitFor(async () => expect((await fetchChatMessages(chatId)).messages.at(-1)?.message).toContain(chosen?.label as string));
    const stored = (await fetchChatMessages(chatId)).messages[0];
    expect(readTurnTrace(stored).pendingClarification).toMatchObject({ status: 'answered' });

    await sendAndSettle(view, 'wav');
    expect(view.panel().pendingClarification).not.toBeNull();
    await act(() => view.panel().cancelClarification());
    await waitFor(() => expect(view.panel().pendingClarification).toBeNull());
    expect(view.panel().status).toBe('ready');
  });

  it('stages a plan and runs it once after the turn that proposed it', async () => {
    const view = renderPanel();
    await sendAndSettle(view, 'plan noise');
    await waitFor(() => expect(view.panel().workflow?.status).toBe('completed'), { timeout: 10000 });
    expect(view.panel().status).toBe('ready');
    const stored = await fetchChatMessages(view.panel().activeChatId as number);
    expect(stored.workflow).toMatchObject({ status: 'completed', confirmationToken: '' });
    expect(stored.messages.at(-1)?.message).toBe('The plan finished: 1 sounds for "noise": Noise Burst.wav.');
  });

  it('refuses a stale, a wrongly confirmed and a no longer staged plan, and runs nothing', async () => {
    const staged = await bareTurn([bareSend('plan chord')], (event) => event.event === 'turn.done');
    const workflow = staged.find((event) => event.event === 'plan')?.payload.workflow as ChatWorkflow;
    const action = { type: 'execute_plan', chatId: workflow.chatId, workflowId: workflow.workflowId, planFingerprint: workflow.planFingerprint, confirmationToken: workflow.confirmationToken };
    const codes = async (frame: object) => (await bareTurn([frame], (event) => event.event === 'error'))[0]?.payload.code;
    expect(await codes({ ...action, planFingerprint: 'fp_other' })).toBe('WORKFLOW_STALE');
    expect(await codes({ ...action, confirmationToken: 'guess' })).toBe('WORKFLOW_TOKEN_INVALID');
    expect((await fetchChatMessages(workflow.chatId)).workflow?.status).toBe('staged');
    await bareTurn([{ type: 'cancel_plan', chatId: workflow.chatId, workflowId: workflow.workflowId, planFingerprint: workflow.planFingerprint }], (event) => event.event === 'workflow.cancelled');
    expect(await codes(action)).toBe('WORKFLOW_NOT_STAGED');
    expect((await fetchChatMessages(workflow.chatId)).workflow?.status).toBe('cancelled');
  });

  it('stops a turn on "cancel": no answer is stored', async () => {
    const send = bareSend(`long request ${'x'.repeat(3000)}`);
    const socket = bareChatSocket({ port: sidecar.port, token: sidecar.token });
    const events: string[] = [];
    let chatId = 0;
    await new Promise<void>((resolve) => {
      socket.on('open', () => socket.send(JSON.stringify(send)));
      socket.on('message', (data) => {
        const { event, payload } = JSON.parse(String(data)) as { event: string; payload: { chatId?: number } };
        events.push(event);
        if (event === 'session') chatId = payload.chatId ?? 0;
        if (event === 'assistant.delta' && events.filter((name) => name === 'assistant.delta').length === 1) socket.send('{"type":"cancel"}');
        if (event === 'cancelled') {
          socket.close();
          resolve();
        }
      });
    });
    expect(events).not.toContain('assistant.done');
    expect((await fetchChatMessages(chatId)).messages.map((message) => message.role)).toEqual(['user']);
  });

  it('answers bad frames with an error and keeps the socket; closes it on an oversized frame', async () => {
    let errors = 0;
    const events = await bareTurn(
      ['not json', { type: 'dance' }, { type: 'send', chatId: null }, { ...bareSend('hi there'), chatId: 424242 }, { type: 'execute_plan', chatId: 1 }],
      (event) => event.event === 'error' && ++errors === 5,
    );
    // Frames that do not read are answered at once; a turn's own refusal comes from its worker.
    expect(events.map((event) => event.payload.code).sort()).toEqual(['CHAT_NOT_FOUND', 'INVALID_FRAME', 'MISSING_KEY', 'MISSING_KEY', 'UNKNOWN_FRAME']);
    expect(events.map((event) => event.payload.message)).toContain('The frame is missing "workflowId".');
    const socket = bareChatSocket({ port: sidecar.port, token: sidecar.token });
    const closed = await new Promise<{ code: number; reason: string }>((resolve) => {
      socket.on('open', () => socket.send('x'.repeat(300 * 1024)));
      socket.on('close', (code, reason) => resolve({ code, reason: String(reason) }));
    });
    expect(closed).toEqual({ code: 1009, reason: 'message too big' });
  });

  it('refuses frames past the waiting bound while a turn streams', async () => {
    const socket = bareChatSocket({ port: sidecar.port, token: sidecar.token });
    const codes: string[] = [];
    let turnsDone = 0;
    await new Promise<void>((resolve) => {
      socket.on('open', () => socket.send(JSON.stringify(bareSend(`long request ${'y'.repeat(3000)}`))));
      socket.on('message', (data) => {
        const { event, payload } = JSON.parse(String(data)) as { event: string; payload: { code?: string } };
        // The long turn is under way: 70 more frames arrive while it streams.
        if (event === 'session') for (let i = 0; i < 70; i += 1) socket.send(JSON.stringify({ ...bareSend('hi there'), chatId: 424242 }));
        if (event === 'turn.done') turnsDone += 1;
        if (event === 'error') codes.push(payload.code ?? '');
        if (codes.filter((code) => code === 'CHAT_NOT_FOUND').length === 64) {
          socket.close();
          resolve();
        }
      });
    });
    expect(codes.filter((code) => code === 'TOO_MANY_FRAMES')).toHaveLength(6);
    expect(turnsDone).toBe(1);
  });

  it('plays a scripted turn and reports the frames it received', async () => {
    await fetch(`http://127.0.0.1:${sidecar.port}/test/chat/received`, { method: 'DELETE', headers: { Authorization: `Bearer ${sidecar.token}` } });
    await fetch(`http://127.0.0.1:${sidecar.port}/test/chat/script`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${sidecar.token}`, 'Content-Type': 'application/json' },
      body: JSON.stringify({
        frames: [
          { event: 'session', payload: { chatId: '$chatId', turnId: '$turnId' } },
          { event: 'assistant.start', payload: { turnId: '$turnId' } },
          { event: 'assistant.delta', payload: { turnId: 'another-turn', text: 'dropped ' } },
          { event: 'assistant.delta', payload: { turnId: '$turnId', text: 'scripted' } },
        ],
      }),
    });
    const view = renderPanel();
    await act(async () => {
      await view.panel().send('anything');
    });
    await waitFor(() => expect(view.panel().streamText).toBe('scripted'));
    const received = (await (
      await fetch(`http://127.0.0.1:${sidecar.port}/test/chat/received`, { headers: { Authorization: `Bearer ${sidecar.token}` } })
    ).json()) as { frames: string[] };
    expect(Object.keys(JSON.parse(received.frames[0] ?? '{}') as object)).toEqual(['type', 'chatId', 'text', 'mode', 'locale', 'clientTurnId', 'databaseIds']);
    act(() => view.panel().stop());
  });
});

describe('panels and chats', () => {
  it('a chat switch mid-turn does not stop the turn', async () => {
    const other = await bareTurn([bareSend('chord')], (event) => event.event === 'turn.done');
    const otherChat = other[0]?.payload.chatId as number;
    const view = renderPanel();
    let turnId: string | null = null;
    await act(async () => {
      turnId = await view.panel().send(`search ${'noise '.repeat(40)}`);
    });
    await waitFor(() => expect(view.panel().activeChatId).not.toBeNull());
    const turnChat = view.panel().activeChatId as number;
    act(() => view.panel().openSession(otherChat));
    expect(view.panel().activeChatId).toBe(otherChat);
    await waitFor(async () => expect((await fetchChatMessages(turnChat)).messages.map((message) => message.role)).toEqual(['user', 'assistant']), {
      timeout: 10000,
    });
    expect(parseMetadata((await fetchChatMessages(turnChat)).messages[1]).turnId).toBe(turnId);
    expect(view.panel().streamText).toBe('');
  });

  it('two panels share one plan state through the workflow channel', async () => {
    const staged = await bareTurn([bareSend('plan pad')], (event) => event.event === 'turn.done');
    const chatId = staged[0]?.payload.chatId as number;
    const first = renderPanel();
    const second = renderPanel();
    act(() => first.panel().openSession(chatId));
    act(() => second.panel().openSession(chatId));
    await waitFor(() => expect(first.panel().workflow?.status).toBe('staged'));
    await waitFor(() => expect(second.panel().workflow?.status).toBe('staged'));
    await act(() => first.panel().executePlan());
    // The second panel reads nothing: the change reaches it over the channel.
    await waitFor(() => expect(second.panel().workflow?.status).toBe('completed'), { timeout: 3000 });
    expect(second.panel().status).toBe('ready');
  });

  it('chats survive a restart of the stand-in', async () => {
    const before = await fetchChatSessions();
    const chatId = before[0]?.id as number;
    const messages = await fetchChatMessages(chatId);
    await sidecar.kill('SIGTERM');
    const restarted = await startSidecar({ appDir: sidecar.appDir, library: sidecar.library, args: ['--test-chat-script'] });
    const stopRestarted = sidecar.stop.bind(sidecar);
    sidecar = { ...restarted, stop: async () => (await restarted.stop(), await stopRestarted()) };
    standinTarget.endpoint = { port: restarted.port, token: restarted.token };
    standinClient.resetSidecarEndpoint();
    expect((await fetchChatSessions()).map((session) => session.id)).toEqual(before.map((session) => session.id));
    expect(await fetchChatMessages(chatId)).toEqual(messages);
  });
});
