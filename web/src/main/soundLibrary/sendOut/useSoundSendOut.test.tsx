import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, cleanup, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { postPreferenceEvent } from '../../../design-shell/chat/personalizationApi';
import { createFakeHostBridge, installFakeHostBridge } from '../../../desktopShell/fakeHostBridge.testkit';
import { dragCommands } from '../../../desktopShell/hostCommandNames';
import { ApiError } from '../../../desktopShell';
import { listenPageEvent, pageEvents } from '../../../desktopShell/pageEvents';
import { sidecarJson } from '../../../desktopShell/sidecarApi';
import type { SoundRow } from '../soundRow';
import { useSoundSendOut, type SoundSendOutInput } from './useSoundSendOut';

vi.mock('../../../desktopShell/sidecarApi', () => ({ sidecarJson: vi.fn() }));
vi.mock('../../../design-shell/chat/personalizationApi', () => ({ postPreferenceEvent: vi.fn() }));
const request = vi.mocked(sidecarJson);
const post = vi.mocked(postPreferenceEvent);

const rows = [5, 7, 9, 11, 3].map((id) => ({ id: String(id), name: `s${id}.wav`, path: `/lib/s${id}.wav` }) as SoundRow);
const selection = { assetId: 3, startSeconds: 0.25, endSeconds: 0.75, channels: [], channelRoles: [], mono: false, reverse: false };

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((ok) => {
    resolve = ok;
  });
  return { promise, resolve };
}

let toasts: string[];
let stopToasts: () => void;
let uninstallHost: (() => void) | null = null;
beforeEach(() => {
  request.mockReset();
  post.mockReset().mockResolvedValue(undefined);
  toasts = [];
  stopToasts = listenPageEvent(pageEvents.toast, ({ message }) => toasts.push(String(message)));
});
afterEach(() => {
  stopToasts();
  uninstallHost?.();
  uninstallHost = null;
  cleanup();
});

function mount(initial: Partial<SoundSendOutInput> = {}) {
  const client = new QueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
  return renderHook((props: SoundSendOutInput) => useSoundSendOut(props), { wrapper, initialProps: { tabId: 1, query: ' rain ', rows, lang: 'en', ...initial } });
}

const spotBody = (index: number) => JSON.parse(String(request.mock.calls[index]?.[1]?.body)) as Record<string, unknown>;

describe('sending a waveform selection out', () => {
  it('spots with the tab’s query and the last three sounds heard above, and says what it placed', async () => {
    const { result } = mount();
    for (const id of ['5', '7', '9', '11']) result.current.noteAuditioned(id);
    request.mockResolvedValueOnce({ clip: { duration: 0.5 } });
    await act(() => result.current.spotSelection(selection));
    expect(request.mock.calls[0]?.[0]).toBe('/sound-library/assets/3/selection/spot-reaper');
    expect(spotBody(0)).toMatchObject({ query: 'rain', previewedAboveIds: [7, 9, 11] });
    expect(result.current.learningFor([9])).toEqual({ query: 'rain', previewedAboveIds: [5, 7] });
    expect(toasts).toEqual(['Spotted the 0.50s selection to REAPER.']);
  });

  it.each([
    ['en', new ApiError({ message: 'Quillarby Bridge is not running.', status: 503, code: 'bridge_unavailable' }), 'Quillarby Bridge is not running.'],
    ['zh', new ApiError({ message: 'REAPER Bridge is busy with pending content.', status: 503, code: 'bridge_unavailable' }), 'REAPER 正在处理其他任务，请稍后重试。'],
    ['en', new Error(''), 'Could not spot the selected audio clip to REAPER.'],
    ['zh', new Error(''), '无法将所选音频片段定位到 REAPER。'],
  ])('words a failed spot in %s through the Bridge messages', async (lang, error, text) => {
    const { result } = mount({ lang });
    request.mockRejectedValueOnce(error);
    await act(() => result.current.spotSelection(selection));
    expect(toasts).toEqual([text]);
    expect(result.current.phase).toBe('idle');
  });

  it('sends no query for a tab without one, and a new query forgets the sounds heard under the old one', async () => {
    const { result, rerender } = mount();
    result.current.noteAuditioned('5');
    rerender({ tabId: 1, query: 'wind', rows, lang: 'en' });
    await waitFor(() => expect(result.current.learningFor([3]).query).toBe('wind'));
    expect(result.current.learningFor([3]).previewedAboveIds).toEqual([]);
    result.current.noteAuditioned('7');
    // Another tab has its own context; coming back finds the first one's.
    rerender({ tabId: 2, query: '', rows, lang: 'en' });
    await waitFor(() => expect(result.current.learningFor([3])).toEqual({ query: '', previewedAboveIds: [] }));
    request.mockResolvedValueOnce({ clip: { duration: 0.5 } });
    await act(() => result.current.spotSelection(selection));
    expect(spotBody(0)).not.toHaveProperty('query');
    rerender({ tabId: 1, query: 'wind', rows, lang: 'en' });
    await waitFor(() => expect(result.current.learningFor([3])).toEqual({ query: 'wind', previewedAboveIds: [7] }));
  });

  it('starts no spot while the selection is being rendered for a drag, and records the drag once it is dropped elsewhere', async () => {
    const host = createFakeHostBridge({
      [dragCommands.startDrag]: (args) => {
        host.emit(String(args?.onEvent), { result: 'Dropped', cursorPos: { x: 900, y: 40 } });
        return null;
      },
    });
    uninstallHost = installFakeHostBridge(host);
    const { result } = mount();
    result.current.noteAuditioned('11');
    const render = deferred<unknown>();
    request.mockReturnValueOnce(render.promise as Promise<never>);
    let drag!: Promise<void>;
    act(() => {
      drag = result.current.dragSelection(selection);
    });
    expect(result.current.phase).toBe('rendering');
    await act(() => result.current.spotSelection(selection));
    expect(request.mock.calls.map(([path]) => path)).toEqual(['/sound-library/assets/3/selection/render']);
    await act(async () => {
      render.resolve({ clip: { path: '/r/clip.wav', duration: 0.5 } });
      await drag;
    });
    expect(post).toHaveBeenCalledTimes(1);
    expect(post.mock.calls[0]?.[0]).toMatchObject({ action: 'selection_drag', assetIds: [3], query: 'rain', previewedAboveIds: [11] });
    expect(result.current.phase).toBe('idle');
    expect(toasts).toEqual([]);
  });
});
