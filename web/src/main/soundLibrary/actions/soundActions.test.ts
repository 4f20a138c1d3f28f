import { describe, expect, it, vi } from 'vitest';
import { addSoundsToPlaylist, removeSoundsFromPlaylist } from './playlistMembership';
import { sendSoundsToFolder } from './sendToFolder';
import { errorText } from './soundActionMessages';

const rows = [1, 2, 3, 4, 5].map((id) => ({ id: String(id), path: `/lib/s${id}.wav` }));

describe('sendSoundsToFolder', () => {
  it('copies the rows’ own paths without a variant', async () => {
    const copy = vi.fn(async (_destination: string, paths: string[]) => ({ copied: paths.map((path) => `/out/${path}`), failures: [] }));
    const message = await sendSoundsToFolder([...rows.slice(0, 2), { id: '6', path: '' }], { chooseFolder: async () => ['/out', '/other'], render: null, copy });
    expect(copy).toHaveBeenCalledWith('/out', ['/lib/s1.wav', '/lib/s2.wav']);
    expect(message).toBe('Sent 2 audio files.');
  });

  it('with mono renders every row; two render failures of five and one copy failure give 2 sent and 3 failed', async () => {
    const render = vi.fn(async (assetId: number) => {
      if (assetId === 2 || assetId === 4) throw new Error('render failed');
      return `/renders/${assetId}.wav`;
    });
    const copy = vi.fn(async (_destination: string, paths: string[]) => ({ copied: paths.slice(1), failures: [{ path: paths[0] as string, error: 'disk full' }] }));
    const message = await sendSoundsToFolder(rows, { chooseFolder: async () => '/out', render, copy });
    expect(render.mock.calls.map(([id]) => id)).toEqual([1, 2, 3, 4, 5]);
    expect(copy).toHaveBeenCalledWith('/out', ['/renders/1.wav', '/renders/3.wav', '/renders/5.wav']);
    expect(message).toBe('Sent 2; 3 failed.');
  });

  it('ends quietly when no folder is chosen', async () => {
    const copy = vi.fn();
    expect(await sendSoundsToFolder(rows, { chooseFolder: async () => null, render: null, copy })).toBeNull();
    expect(copy).not.toHaveBeenCalled();
  });

  it('reports when every render failed, and passes other errors through', async () => {
    const failing = async () => Promise.reject(new Error('x'));
    expect(await sendSoundsToFolder(rows.slice(0, 2), { chooseFolder: async () => '/out', render: failing, copy: vi.fn() })).toBe('No audio files were sent; 2 failed to render.');
    expect(await sendSoundsToFolder(rows, { chooseFolder: async () => Promise.reject('DIALOG_FAILED: no portal'), render: null, copy: vi.fn() })).toBe('DIALOG_FAILED: no portal');
    expect(await sendSoundsToFolder(rows, { chooseFolder: async () => '/out', render: null, copy: async () => Promise.reject({}) })).toBe('Could not send the selected audio files.');
  });
});

describe('playlist membership', () => {
  it('adds one at a time in order, counting failures', async () => {
    const calls: number[] = [];
    let running = 0;
    const add = async (_playlist: number, assetId: number) => {
      running += 1;
      expect(running).toBe(1);
      calls.push(assetId);
      await Promise.resolve();
      running -= 1;
      if (assetId === 8) throw new Error('nope');
    };
    expect((await addSoundsToPlaylist([7, 8, 9], { id: 4, name: 'Rain' }, add)).message).toBe('Added 2 to Rain; 1 failed.');
    expect(calls).toEqual([7, 8, 9]);
    expect((await addSoundsToPlaylist([7], { id: 4, name: 'Rain' }, add)).message).toBe('Added 1 audio file to Rain.');
  });

  it('removes with counted messages', async () => {
    const ok = async () => undefined;
    expect((await removeSoundsFromPlaylist([1, 2], 3, ok)).message).toBe('Removed 2 audio files from the playlist.');
    const partial = await removeSoundsFromPlaylist([1, 2], 3, async (_p, id) => (id === 2 ? Promise.reject(new Error('x')) : undefined));
    expect(partial).toEqual({ run: { done: 1, failed: 1 }, message: 'Removed 1; 1 failed.' });
  });
});

describe('errorText', () => {
  it.each([
    ['plain text', 'plain text'],
    [new Error('boom'), 'boom'],
    [{ message: 'from envelope' }, 'from envelope'],
    [new Error('  '), 'fallback'],
    [undefined, 'fallback'],
  ])('%o → %s', (error, text) => expect(errorText(error, 'fallback')).toBe(text));
});
