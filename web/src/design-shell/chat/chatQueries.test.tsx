import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { act, cleanup, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { sidecarJson } from '../../desktopShell/sidecarApi';
import { createQueryClient } from '../createQueryClient';
import { chatMessagesRefetchInterval, useChatMessages, useChatSessions } from './chatQueries';
import type { ChatSessionMessages } from './chatTypes';

vi.mock('../../desktopShell/sidecarApi', () => ({
  sidecarJson: vi.fn(),
  sidecarFetch: vi.fn(),
  ensureSidecarEndpoint: vi.fn(),
  openSidecarSocket: vi.fn(),
}));
const request = vi.mocked(sidecarJson);

let client: QueryClient;
const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
const elapse = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

beforeEach(() => {
  vi.useFakeTimers();
  client = createQueryClient();
  request.mockReset();
});
afterEach(() => {
  cleanup();
  client.clear();
  vi.useRealTimers();
});

const answer = (extra: Partial<ChatSessionMessages>): ChatSessionMessages => ({ messages: [], workflow: null, videoSoundJob: null, ...extra });
const workflow = (status: string, continuationStatus?: string) => ({ workflowId: 'w', chatId: 3, status, steps: [], ...(continuationStatus ? { continuationStatus } : {}) });

describe('polling rule', () => {
  it.each<[string, ChatSessionMessages | undefined, boolean, number | false]>([
    ['no answer yet, not live', undefined, false, false],
    ['no answer yet, live', undefined, true, 5000],
    ['a finished chat', answer({ workflow: workflow('completed') }), false, false],
    ['a staged plan', answer({ workflow: workflow('staged') }), false, false],
    ['a running workflow', answer({ workflow: workflow('running') }), false, 5000],
    ['a pending continuation', answer({ workflow: workflow('completed', 'pending') }), false, 5000],
    ['a failed continuation', answer({ workflow: workflow('completed', 'failed') }), false, false],
    ['a queued video job', answer({ videoSoundJob: { chatId: 3, turnId: 't', status: 'queued' } }), false, 5000],
    ['a cancelling video job', answer({ videoSoundJob: { chatId: 3, turnId: 't', status: 'cancelling' } }), false, 5000],
    ['a finished video job', answer({ videoSoundJob: { chatId: 3, turnId: 't', status: 'completed' } }), false, false],
    ['live regardless of the answer', answer({}), true, 5000],
  ])('%s', (_name, data, live, expected) => {
    expect(chatMessagesRefetchInterval(data, live)).toBe(expected);
  });
});

describe('useChatMessages', () => {
  it('sends nothing without a chat', async () => {
    const { result } = renderHook(() => useChatMessages(null, true), { wrapper });
    await elapse(12000);
    expect(request).not.toHaveBeenCalled();
    expect(result.current.fetchStatus).toBe('idle');
  });

  it('re-reads a running chat every 5 seconds until it shows another status', async () => {
    const answers = [answer({ workflow: workflow('running') }), answer({ workflow: workflow('running') }), answer({ workflow: workflow('completed') })];
    request.mockImplementation(async () => answers.shift() ?? answer({ workflow: workflow('completed') }));
    const { result } = renderHook(() => useChatMessages(3), { wrapper });
    await elapse(0);
    expect(request).toHaveBeenCalledWith('/chat/sessions/3/messages');
    expect(request).toHaveBeenCalledTimes(1);
    await elapse(4999);
    expect(request).toHaveBeenCalledTimes(1);
    await elapse(1);
    expect(request).toHaveBeenCalledTimes(2);
    await elapse(5000);
    expect(request).toHaveBeenCalledTimes(3);
    expect(result.current.data?.workflow?.status).toBe('completed');
    await elapse(20000);
    expect(request).toHaveBeenCalledTimes(3);
  });

  it('keeps polling a live chat and caches under ["chat","messages", id]', async () => {
    request.mockResolvedValue(answer({}));
    renderHook(() => useChatMessages(8, true), { wrapper });
    await elapse(10000);
    expect(request).toHaveBeenCalledTimes(3);
    expect(client.getQueryData(['chat', 'messages', 8])).toEqual(answer({}));
  });
});

describe('useChatSessions', () => {
  it('caches the session list under ["chat","sessions"]', async () => {
    const sessions = [{ id: 1, title: 'Door', message_count: 2, updated_at: 'u', last_opened_at: 'l', created_at: 'c' }];
    request.mockResolvedValue({ sessions });
    const { result } = renderHook(() => useChatSessions(), { wrapper });
    await elapse(0);
    expect(result.current.data).toEqual(sessions);
    expect(client.getQueryData(['chat', 'sessions'])).toEqual(sessions);
  });
});
