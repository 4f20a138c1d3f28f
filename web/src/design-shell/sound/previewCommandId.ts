// Preview command ids: strictly increasing within a page and shared by every owner, so that the
// sidecar's echo of an id tells whose command, and which one, produced a status.

/** An owner component's last command id (a React ref fits). */
export interface PreviewCommandSlot {
  current: number;
}

export type NextPreviewCommandId = (slot: PreviewCommandSlot) => number;

/**
 * A counter seeded with the start time in milliseconds times 1000. Each id is the larger of the
 * last id + 1 and now × 1000, so ids follow the clock but never repeat when it goes back.
 */
export function createPreviewCommandCounter(startMs: number, now: () => number): NextPreviewCommandId {
  let counter = Math.floor(startMs) * 1000;
  return (slot) => {
    counter = Math.max(counter + 1, Math.floor(now()) * 1000);
    slot.current = counter;
    return counter;
  };
}

/** The page's counter: takes a fresh id into the caller's slot and returns it. */
export const nextPreviewCommandId: NextPreviewCommandId = createPreviewCommandCounter(Date.now(), () => Date.now());
