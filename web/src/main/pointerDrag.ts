// Pointer gestures that follow the pointer across the whole window: a drag keeps reporting moves
// after the pointer leaves the element it started on, and ends on release or cancel.

/** Sets the body's cursor and blocks text selection until the returned function runs. */
export function holdBodyCursor(cursor: string): () => void {
  const style = document.body.style;
  const previous = { cursor: style.cursor, userSelect: style.userSelect };
  style.cursor = cursor;
  style.userSelect = 'none';
  return () => {
    style.cursor = previous.cursor;
    style.userSelect = previous.userSelect;
  };
}

/**
 * Calls `move` for every pointer move in the window until the pointer is released or the gesture
 * is cancelled, then `end` once. The returned function ends the gesture early (once; later calls
 * do nothing).
 */
export function followPointer(move: (event: PointerEvent) => void, end: () => void): () => void {
  let following = true;
  const stop = () => {
    if (!following) return;
    following = false;
    window.removeEventListener('pointermove', move);
    window.removeEventListener('pointerup', stop);
    window.removeEventListener('pointercancel', stop);
    end();
  };
  window.addEventListener('pointermove', move);
  window.addEventListener('pointerup', stop);
  window.addEventListener('pointercancel', stop);
  return stop;
}
