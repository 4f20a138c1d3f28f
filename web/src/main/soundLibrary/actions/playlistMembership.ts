// Adding sounds to and removing them from a playlist, one request at a time in selection order.
import { addedToPlaylistMessage, removedFromPlaylistMessage } from './soundActionMessages';

export interface CountedRun {
  done: number;
  failed: number;
}

async function eachInOrder(ids: readonly number[], call: (id: number) => Promise<unknown>): Promise<CountedRun> {
  let done = 0;
  let failed = 0;
  for (const id of ids) {
    try {
      await call(id);
      done += 1;
    } catch {
      failed += 1;
    }
  }
  return { done, failed };
}

export async function addSoundsToPlaylist(
  assetIds: readonly number[],
  playlist: { id: number; name: string },
  add: (playlistId: number, assetId: number) => Promise<unknown>,
): Promise<{ run: CountedRun; message: string }> {
  const run = await eachInOrder(assetIds, (assetId) => add(playlist.id, assetId));
  return { run, message: addedToPlaylistMessage(run.done, run.failed, playlist.name) };
}

export async function removeSoundsFromPlaylist(
  assetIds: readonly number[],
  playlistId: number,
  remove: (playlistId: number, assetId: number) => Promise<unknown>,
): Promise<{ run: CountedRun; message: string }> {
  const run = await eachInOrder(assetIds, (assetId) => remove(playlistId, assetId));
  return { run, message: removedFromPlaylistMessage(run.done, run.failed) };
}
