import { act, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

const fetches = vi.hoisted(() => [] as Array<{ path: string; signal?: AbortSignal; resolve: (blob: Blob) => void; reject: (error: unknown) => void }>);
vi.mock('../soundLibraryApi', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../soundLibraryApi')>()),
  fetchRecordingPreview: vi.fn(
    (path: string, signal?: AbortSignal) =>
      new Promise<Blob>((resolve, reject) => {
        fetches.push({ path, signal, resolve, reject });
      }),
  ),
}));

const { useRecordingPreviewUrl } = await import('./useRecordingPreviewUrl');

describe('useRecordingPreviewUrl', () => {
  afterEach(() => {
    fetches.length = 0;
    vi.restoreAllMocks();
  });

  it('answers the URL of the current take only, and revokes it for the next', async () => {
    let made = 0;
    const create = vi.spyOn(URL, 'createObjectURL').mockImplementation(() => `blob:take-${(made += 1)}`);
    const revoke = vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => undefined);
    const view = renderHook(({ path }) => useRecordingPreviewUrl(path), { initialProps: { path: '/takes/a.wav' } });
    expect(view.result.current).toBe('');
    await act(async () => fetches[0]?.resolve(new Blob(['a'])));
    expect(view.result.current).toBe('blob:take-1');

    view.rerender({ path: '/takes/b.wav' });
    expect(view.result.current).toBe('');
    expect(revoke).toHaveBeenCalledWith('blob:take-1');
    // The old fetch's late answer is never shown.
    view.rerender({ path: '/takes/c.wav' });
    expect(fetches[1]?.signal?.aborted).toBe(true);
    await act(async () => fetches[1]?.resolve(new Blob(['b'])));
    expect(create).toHaveBeenCalledTimes(1);
    await act(async () => fetches[2]?.reject(new Error('gone')));
    expect(view.result.current).toBe('');
    view.rerender({ path: '' });
    expect(fetches).toHaveLength(3);
    view.unmount();
  });
});
