import { describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../desktopShell';
import { makeUniqueName } from './makeUniqueName';

const taken = (name: string) => new Error(`A playlist named "${name}" Already Exists.`);

describe('makeUniqueName', () => {
  it('skips names known to be taken in any case and spacing, trying the next number first', async () => {
    const create = vi.fn(async (name: string) => ({ name }));
    await expect(makeUniqueName('New Playlist', [' New Playlist', 'new playlist 2'], create)).resolves.toEqual({ name: 'New Playlist 3' });
    expect(create.mock.calls).toEqual([['New Playlist 3']]);
  });

  it('marks a name the sidecar reports as existing and goes on', async () => {
    const create = vi.fn(async (name: string) => {
      if (name !== 'Folder 3') throw taken(name);
      return 7;
    });
    await expect(makeUniqueName('Folder', [], create)).resolves.toBe(7);
    expect(create.mock.calls.map(([name]) => name)).toEqual(['Folder', 'Folder 2', 'Folder 3']);
  });

  it('passes any other failure on at once', async () => {
    const failure = new ApiError({ status: 500, code: 'http_500', message: 'disk full', detail: null });
    const create = vi.fn(async () => {
      throw failure;
    });
    await expect(makeUniqueName('Folder', [], create)).rejects.toBe(failure);
    expect(create).toHaveBeenCalledTimes(1);
  });

  it('gives up after 1000 names', async () => {
    const create = vi.fn(async (name: string) => {
      throw taken(name);
    });
    await expect(makeUniqueName('Base', ['base 5'], create)).rejects.toThrow('Could not create a unique name based on "Base".');
    expect(create).toHaveBeenCalledTimes(999);
    expect(create).toHaveBeenLastCalledWith('Base 1000');
  });
});
