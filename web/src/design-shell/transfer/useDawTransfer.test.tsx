import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { sidecarJson } from '../../desktopShell/sidecarApi';
import { createFakeHostBridge, installFakeHostBridge } from '../../desktopShell/fakeHostBridge.testkit';
import { dragCommands } from '../../desktopShell/hostCommandNames';
import { pageEvents } from '../../desktopShell/pageEvents';
import { renderSelectionShared, runningRenderCount } from './sharedRenders';
import type { RenderedClip, SelectionTransferRequest } from './transferRequests';
import { useDawTransfer } from './useDawTransfer';

vi.mock('../../desktopShell/sidecarApi', () => ({ sidecarJson: vi.fn() }));
const request = vi.mocked(sidecarJson);

const selection: SelectionTransferRequest = { assetId: 3, startSeconds: 0.5, endSeconds: 1, channels: [1, 0] };

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

let uninstall: (() => void) | null = null;
beforeEach(() => request.mockReset());
afterEach(() => {
  uninstall?.();
  uninstall = null;
});

describe('renders shared by transfer key', () => {
  it('answers a render asked again while running with the running one, and renders anew after it settles', async () => {
    const first = deferred<RenderedClip>();
    const render = vi.fn().mockReturnValueOnce(first.promise).mockResolvedValue({ path: '/r/second.wav' });
    const a = renderSelectionShared(selection, render);
    const b = renderSelectionShared({ ...selection, channels: [0, 1] }, render);
    expect(a).toBe(b);
    first.resolve({ path: '/r/first.wav' });
    await expect(a).resolves.toEqual({ path: '/r/first.wav' });
    expect(runningRenderCount()).toBe(0);
    await expect(renderSelectionShared(selection, render)).resolves.toEqual({ path: '/r/second.wav' });
    expect(render).toHaveBeenCalledTimes(2);
  });

  it('drops a failed render, so the next transfer tries again', async () => {
    const render = vi.fn().mockRejectedValueOnce(new Error('busy')).mockResolvedValue({ path: '/r/ok.wav' });
    await expect(renderSelectionShared(selection, render)).rejects.toThrow('busy');
    await expect(renderSelectionShared(selection, render)).resolves.toEqual({ path: '/r/ok.wav' });
  });
});

describe('the DAW transfer hook', () => {
  it('renders, drags the clip out and returns to idle', async () => {
    const render = deferred<unknown>();
    request.mockReturnValue(render.promise as Promise<never>);
    const host = createFakeHostBridge({ [dragCommands.startDrag]: () => null });
    uninstall = installFakeHostBridge(host);
    const { result } = renderHook(() => useDawTransfer());
    let done!: Promise<unknown>;
    act(() => {
      done = result.current.dragToExternalApp(selection);
    });
    expect(result.current.phase).toBe('rendering');
    await act(async () => {
      render.resolve({ clip: { path: '/r/clip.wav', duration: 0.5 } });
      await done;
    });
    await expect(done).resolves.toEqual({ clip: { path: '/r/clip.wav', duration: 0.5 }, outcome: 'cancelled' });
    expect(request).toHaveBeenCalledWith('/sound-library/assets/3/selection/render', expect.objectContaining({ method: 'POST' }));
    expect(host.calls.map((call) => call.args?.item)).toEqual([['/r/clip.wav']]);
    expect(result.current.phase).toBe('idle');
  });

  it('spots with the learning of a sound, suspends previews, and is idle again after a failure', async () => {
    const suspended = vi.fn();
    window.addEventListener(pageEvents.suspendAudioPreview, suspended);
    request.mockResolvedValueOnce({ clip: { duration: 0.5 } }).mockRejectedValueOnce(new Error('Quillarby Bridge is not running.'));
    const { result } = renderHook(() => useDawTransfer());
    await act(async () => {
      await expect(result.current.spotToReaper({ ...selection, learning: { query: 'rain', previewedAboveIds: [9] } })).resolves.toEqual({ clip: { duration: 0.5 } });
    });
    const [path, options] = request.mock.calls[0] ?? [];
    expect(path).toBe('/sound-library/assets/3/selection/spot-reaper');
    expect(JSON.parse(String(options?.body))).toEqual({
      startSeconds: 0.5,
      endSeconds: 1,
      channels: [1, 0],
      channelRoles: [],
      mono: false,
      reverse: false,
      query: 'rain',
      previewedAboveIds: [9],
    });
    await act(async () => {
      await expect(result.current.spotToReaper({ projectPath: '/p/a.wav', startSeconds: 0, endSeconds: 1 })).rejects.toThrow('not running');
    });
    expect(request.mock.calls[1]?.[0]).toBe('/project-library/projects/selection/spot-reaper');
    expect(JSON.parse(String(request.mock.calls[1]?.[1]?.body))).toMatchObject({ path: '/p/a.wav' });
    expect(result.current.phase).toBe('idle');
    expect(suspended).toHaveBeenCalledTimes(1);
    window.removeEventListener(pageEvents.suspendAudioPreview, suspended);
  });
});
