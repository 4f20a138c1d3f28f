// Loading the shown chat's compositions when the shown chat changes or a video turn has finished.
import { mergeCompositions } from './compositionModel';
import type { TurnController } from './turnController';

/** Loads the shown chat's compositions; a late answer (newer load, other chat) is dropped. */
export async function loadCompositions(ctl: TurnController): Promise<void> {
  const { book, deps } = ctl;
  const chatId = ctl.state.activeChatId;
  const version = book.compositionLoadVersion;
  if (chatId === null) {
    ctl.update({ compositions: [] });
    return;
  }
  try {
    const loaded = await deps.fetchCompositions(chatId);
    if (book.compositionLoadVersion !== version || ctl.state.activeChatId !== chatId) return;
    ctl.update((current) => ({ compositions: mergeCompositions([...loaded, ...current.compositions]) }));
  } catch {
    // The compositions stay as they are; the next switch loads them again.
  }
}
