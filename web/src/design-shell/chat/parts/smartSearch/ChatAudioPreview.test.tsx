import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { sidecarJson } from '../../../../desktopShell/sidecarApi';
import { createFakeHostBridge, installFakeHostBridge } from '../../../../desktopShell/fakeHostBridge.testkit';
import { emitPageEvent, pageEvents } from '../../../../desktopShell/pageEvents';
import { ApiError } from '../../../../desktopShell/sidecarErrors';
import { writePreviewVolume } from '../../../sound/previewVolume';
import { dragFilesOut, startAssetPointerDrag, type AssetPointerDragOptions } from '../../../transfer';
import { ChatAudioPreview } from './ChatAudioPreview';
import type { SmartSearchResult } from './smartSearchResult';

vi.mock('../../../../desktopShell/sidecarApi', () => ({ sidecarJson: vi.fn() }));
vi.mock('../../../transfer', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../../transfer')>()),
  startAssetPointerDrag: vi.fn(() => true),
  dragFilesOut: vi.fn(),
}));

const request = vi.mocked(sidecarJson);
const pointerDrag = vi.mocked(startAssetPointerDrag);
const dragOut = vi.mocked(dragFilesOut);

interface Sent {
  path: string;
  body: Record<string, unknown>;
}

/** The stand-in player as the test scripts it: answers echo the command, status is what the test sets. */
function fakePlayer() {
  const sent: Sent[] = [];
  let status: Record<string, unknown> = { owner: 'chat', state: 'stopped', commandId: 0 };
  let refusePlay: Error | null = null;
  request.mockImplementation(async (path: string, init?: RequestInit) => {
    const body = init?.body ? (JSON.parse(String(init.body)) as Record<string, unknown>) : {};
    sent.push({ path, body });
    if (path === '/audio-preview/play') {
      if (refusePlay) throw refusePlay;
      status = { owner: body.owner, state: 'playing', playing: true, commandId: body.commandId };
    } else if (path === '/audio-preview/stop') {
      status = { owner: body.owner, state: 'stopped', playing: false, commandId: body.commandId };
    }
    return path === '/chat/personalization/events' ? { accepted: true } : status;
  });
  return {
    sent,
    paths: () => sent.map((entry) => entry.path),
    last: (path: string) => [...sent].reverse().find((entry) => entry.path === path)?.body,
    setStatus: (next: Record<string, unknown>) => {
      status = next;
    },
    refuse: (failure: Error) => {
      refusePlay = failure;
    },
  };
}

const result: SmartSearchResult = {
  query: 'door slam',
  sounds: [
    { assetId: 11, path: '/lib/a.wav', name: 'Door A', score: 0.876, duration: 1.5 },
    { assetId: 12, path: '/lib/b.wav', name: 'Door B' },
    { assetId: 13, path: '/lib/c.wav', name: 'Door C', score: 2 },
  ],
};

const card = (name: string) => screen.getByRole('button', { name: new RegExp(`${name}$`) });
const settle = () => act(async () => {
  await Promise.resolve();
  await Promise.resolve();
});

let player: ReturnType<typeof fakePlayer>;
beforeEach(() => {
  vi.useFakeTimers();
  request.mockReset();
  pointerDrag.mockClear();
  dragOut.mockReset();
  localStorage.clear();
  player = fakePlayer();
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  delete window.__QUILLARBY_HOST__;
});

describe('ChatAudioPreview cards', () => {
  it('shows rank, name, score and duration, the hint, and the status texts', () => {
    const view = render(<ChatAudioPreview result={{ ...result, warning: 'HTTP 429' }} lang="en" />);
    expect(screen.getByRole('region', { name: 'Smart Search results' })).toBeTruthy();
    expect(screen.getByText('Click to preview · Drag audio into your DAW')).toBeTruthy();
    expect(card('Door A').textContent).toBe('01Door A#1 · Score 0.91.50s');
    expect(card('Door B').textContent).toBe('02Door B#2 · Score ——');
    expect(card('Door A').getAttribute('title')).toBe('Drag this sound into your DAW');
    expect(screen.getByRole('status').textContent).toBe('API rate limit reached. Showing local search results.');
    view.rerender(<ChatAudioPreview result={{ ...result, warning: 'HTTP 429', refining: true }} lang="zh" />);
    expect(screen.getByRole('status').textContent).toBe('搜索优化尚未完成，当前展示暂定结果。可重新搜索以更新排名。');
    expect(screen.getByRole('button', { name: '播放 Door A' })).toBeTruthy();
    view.rerender(<ChatAudioPreview result={{ query: 'x', sounds: [] }} lang="en" />);
    expect(screen.queryByText('Click to preview · Drag audio into your DAW')).toBeNull();
  });

  it('plays with owner "chat", a fresh id and the library volume; a second click stops; another card switches', async () => {
    localStorage.setItem('quillarby.designShell.soundsVolume', '40');
    render(<ChatAudioPreview result={result} lang="en" />);
    fireEvent.click(card('Door A'));
    await settle();
    const first = player.last('/audio-preview/play');
    expect(first).toMatchObject({ owner: 'chat', path: '/lib/a.wav', startSeconds: 0, endSeconds: null, volumeGain: 0.4 });
    expect(card('Door A').getAttribute('aria-pressed')).toBe('true');
    expect(card('Door A').getAttribute('aria-label')).toBe('Stop Door A');

    fireEvent.keyDown(card('Door B'), { key: 'Enter' });
    await settle();
    const second = player.last('/audio-preview/play');
    expect(second?.path).toBe('/lib/b.wav');
    expect(Number(second?.commandId)).toBeGreaterThan(Number(first?.commandId));
    expect(card('Door A').getAttribute('aria-pressed')).toBe('false');
    expect(card('Door B').getAttribute('aria-pressed')).toBe('true');

    fireEvent.keyDown(card('Door B'), { key: ' ' });
    await settle();
    expect(player.last('/audio-preview/stop')).toMatchObject({ owner: 'chat' });
    expect(Number(player.last('/audio-preview/stop')?.commandId)).toBeGreaterThan(Number(second?.commandId));
    expect(card('Door B').getAttribute('aria-pressed')).toBe('false');
  });

  it('polls every 500 ms while playing and ends on another command, a stop, or an error of its own', async () => {
    render(<ChatAudioPreview result={result} lang="en" />);
    const cases = [
      { what: 'another command', status: (id: number) => ({ owner: 'sounds', state: 'playing', commandId: id + 1 }), error: null },
      { what: 'stopped at the end', status: (id: number) => ({ owner: 'chat', state: 'stopped', commandId: id }), error: null },
      { what: 'an error', status: (id: number) => ({ owner: 'chat', state: 'error', commandId: id, error: 'Device lost' }), error: 'Device lost' },
    ];
    for (const { what, status, error } of cases) {
      fireEvent.click(card('Door A'));
      await settle();
      const id = Number(player.last('/audio-preview/play')?.commandId);
      const polls = () => player.paths().filter((path) => path === '/audio-preview/status').length;
      const before = polls();
      await act(async () => vi.advanceTimersByTimeAsync(500));
      expect(polls(), what).toBe(before + 1);
      expect(card('Door A').getAttribute('aria-pressed'), what).toBe('true');
      player.setStatus(status(id));
      await act(async () => vi.advanceTimersByTimeAsync(500));
      expect(card('Door A').getAttribute('aria-pressed'), what).toBe('false');
      expect(screen.queryByRole('alert')?.textContent ?? null, what).toBe(error);
      await act(async () => vi.advanceTimersByTimeAsync(1500));
      expect(polls(), `${what}: no polls after the end`).toBe(before + 2);
    }
  });

  it.each([
    ['its message', new ApiError({ message: 'Cannot play this file: No such file', status: 422, code: 'unreadable' }), 'en', 'Cannot play this file: No such file'],
    ['the unavailable text without a message', new ApiError({ message: '  ', status: 503, code: 'audio_output_unavailable' }), 'en', 'Audio preview is unavailable.'],
    ['the unavailable text in Chinese', new Error(''), 'zh', '音频试听不可用。'],
  ] as const)('shows %s for a refused start and ends the playing state', async (_what, failure, lang, text) => {
    player.refuse(failure);
    render(<ChatAudioPreview result={result} lang={lang} />);
    const third = screen.getAllByRole('button')[2] as HTMLElement;
    fireEvent.click(third);
    await settle();
    expect(screen.getByRole('alert').textContent).toBe(text);
    expect(third.getAttribute('aria-pressed')).toBe('false');
    // The next click clears the line.
    fireEvent.click(screen.getAllByRole('button')[0] as HTMLElement);
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('shows a failed stop of the playing card', async () => {
    render(<ChatAudioPreview result={result} lang="en" />);
    fireEvent.click(card('Door A'));
    await settle();
    request.mockRejectedValueOnce(new Error('Quillarby sidecar is unreachable (POST /audio-preview/stop).'));
    fireEvent.click(card('Door A'));
    await settle();
    expect(screen.getByRole('alert').textContent).toBe('Quillarby sidecar is unreachable (POST /audio-preview/stop).');
    expect(card('Door A').getAttribute('aria-pressed')).toBe('false');
  });

  it('follows the library volume while it owns the player, stops on suspend, ends locally on a claim, stops when unmounted', async () => {
    const view = render(<ChatAudioPreview result={result} lang="en" />);
    writePreviewVolume('sounds', 70);
    expect(player.paths()).not.toContain('/audio-preview/configure');

    fireEvent.click(card('Door A'));
    await settle();
    const playId = player.last('/audio-preview/play')?.commandId;
    act(() => writePreviewVolume('sounds', 25));
    act(() => writePreviewVolume('projects', 10));
    act(() => {
      window.dispatchEvent(new StorageEvent('storage', { key: 'other' }));
    });
    const configures = player.sent.filter((entry) => entry.path === '/audio-preview/configure').map((entry) => entry.body);
    expect(configures).toEqual([
      { owner: 'chat', commandId: playId, volumeGain: 0.25 },
      { owner: 'chat', commandId: playId, volumeGain: 0.25 },
    ]);

    act(() => emitPageEvent(pageEvents.suspendAudioPreview));
    expect(player.last('/audio-preview/stop')).toMatchObject({ owner: 'chat' });
    expect(card('Door A').getAttribute('aria-pressed')).toBe('false');

    fireEvent.click(card('Door B'));
    await settle();
    const stopsBefore = player.paths().filter((path) => path === '/audio-preview/stop').length;
    act(() => emitPageEvent(pageEvents.chatAudioPreviewClaim, { compositionId: 'comp-1' }));
    expect(card('Door B').getAttribute('aria-pressed')).toBe('false');
    view.unmount();
    expect(player.paths().filter((path) => path === '/audio-preview/stop').length).toBe(stopsBefore);

    render(<ChatAudioPreview result={result} lang="en" />);
    fireEvent.click(card('Door C'));
    await settle();
    cleanup();
    expect(player.paths().filter((path) => path === '/audio-preview/stop').length).toBe(stopsBefore + 1);
  });

  it('does not stop itself when it suspends the other previews', async () => {
    render(<ChatAudioPreview result={result} lang="en" />);
    fireEvent.click(card('Door A'));
    await settle();
    fireEvent.click(card('Door B'));
    await settle();
    expect(player.paths().filter((path) => path === '/audio-preview/stop')).toEqual([]);
  });
});

describe('ChatAudioPreview drags', () => {
  const dropOutside = (name: string) => {
    fireEvent.pointerDown(card(name), { button: 0, isPrimary: true, pointerType: 'mouse' });
    const options = pointerDrag.mock.calls.at(-1)?.[2] as AssetPointerDragOptions;
    act(() => options.onExternalDrop?.(pointerDrag.mock.calls.at(-1)?.[1] as never));
  };

  it('starts the in-page drag with the sound, and says to use the desktop app in a plain browser', () => {
    render(<ChatAudioPreview result={result} lang="en" />);
    dropOutside('Door B');
    expect(pointerDrag.mock.calls[0]?.[1]).toEqual({ kind: 'sound-assets', assets: [{ id: 12, name: 'Door B', path: '/lib/b.wav' }] });
    expect(screen.getByRole('alert').textContent).toBe('Use the desktop app to drag into your DAW.');
    expect(dragOut).not.toHaveBeenCalled();
  });

  it('drags the file out in the host and records drag_adopt with the search context when dropped', async () => {
    installFakeHostBridge(createFakeHostBridge());
    dragOut.mockResolvedValueOnce('dropped').mockResolvedValueOnce('returned');
    render(<ChatAudioPreview result={result} lang="en" />);
    fireEvent.click(card('Door A'));
    await settle();
    dropOutside('Door C');
    await settle();
    expect(dragOut.mock.calls[0]?.[0]).toEqual(['/lib/c.wav']);
    const event = player.last('/chat/personalization/events');
    expect(event).toMatchObject({ action: 'drag_adopt', origin: 'chat_search', assetIds: [13], query: 'door slam', previewedAboveIds: [11] });
    expect(typeof event?.clientEventId).toBe('string');

    dropOutside('Door B');
    await settle();
    expect(player.paths().filter((path) => path === '/chat/personalization/events')).toHaveLength(1);
  });

  it('shows a failed drag-out on the error line', async () => {
    installFakeHostBridge(createFakeHostBridge());
    dragOut.mockRejectedValueOnce(new Error('drag refused'));
    render(<ChatAudioPreview result={result} lang="en" />);
    dropOutside('Door A');
    await settle();
    expect(screen.getByRole('alert').textContent).toBe('drag refused');
  });
});
