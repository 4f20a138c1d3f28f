// A long chat shows its end first: when a chat is shown, only its last turns render, and the
// earlier ones follow a chunk at a time once the page has painted and is idle again, so opening a
// chat never waits for the whole thread to be built, laid out and painted.
import { useEffect, useState } from 'react';

/** Turns a newly shown chat renders at once (more than a screen of them). */
export const firstPaintTurns = 16;
/** Earlier turns added at each step. */
export const revealChunkTurns = 32;
/**
 * The pause after a painted frame before the next chunk: the frame after the first paint, and any
 * input, are not held up by building turns above the view.
 */
export const revealPauseMs = 50;

interface Revealed {
  chatId: number | null;
  /** How many turns from the end are shown (all of them when `whole`). */
  count: number;
  /** The chat was shown whole when it had `count` turns. */
  whole: boolean;
}

/**
 * The turns of `items` to render now for the chat `chatId`: the last `firstPaintTurns` when the chat
 * was just shown or its turns just arrived, growing by `revealChunkTurns` after each painted frame
 * and a short pause (`revealPauseMs`) until all show.
 * A chat shown whole stays whole while turns come one by one (a running turn never hides earlier
 * ones); many turns at once (a cached chat read again from the sidecar) show their end first again.
 */
export function useRevealedTurns<T>(items: readonly T[], chatId: number | null): readonly T[] {
  const [revealed, setRevealed] = useState<Revealed>({ chatId, count: firstPaintTurns, whole: false });
  const own = revealed.chatId === chatId;
  const staysWhole = own && revealed.whole && items.length - revealed.count <= revealChunkTurns;
  const count = staysWhole ? items.length : own ? Math.max(revealed.count, firstPaintTurns) : firstPaintTurns;
  const hidden = items.length > count;
  const settled = own && revealed.whole && revealed.count === items.length;
  const total = items.length;

  useEffect(() => {
    if (total === 0 || settled) return;
    if (!hidden) {
      setRevealed({ chatId, count: total, whole: true });
      return;
    }
    // Once the frame that paints what is shown now is done (a task after its animation frame), and
    // after a pause, add the next chunk above it.
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => {
        timer = setTimeout(() => setRevealed({ chatId, count: count + revealChunkTurns, whole: false }), revealPauseMs);
      }, 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [chatId, count, hidden, settled, total]);

  return hidden ? items.slice(-count) : items;
}
