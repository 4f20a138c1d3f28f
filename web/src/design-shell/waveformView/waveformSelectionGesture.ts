// A selection made on the waveform with the pointer: a drag selects from the press to the
// pointer, a click moves the playhead (and clears a selection it falls outside of).
import {
  exceedsSelectionDragThreshold,
  isPercentInSelection,
  percentOfDuration,
  selectionFromPercents,
  type Selection,
} from '../sound/previewRanges';

export interface WaveformSelectionHandlers {
  /** Shows a selection while the pointer moves (null: none). */
  setSelection: (selection: Selection | null) => void;
  /** Takes the selection as the user's choice. */
  commitSelection: (selection: Selection | null) => void;
  /** Moves the playhead; `withAudio` also moves the playing audio. */
  movePlayhead: (percent: number, withAudio: boolean) => void;
}

type Press = Pick<PointerEvent, 'button' | 'isPrimary' | 'pointerId' | 'clientX' | 'currentTarget'>;

/** Starts the gesture on a press on the wave element; false when the press is not for it. */
export function beginWaveformSelection(press: Press, current: Selection | null, handlers: WaveformSelectionHandlers): boolean {
  const element = press.currentTarget instanceof Element ? press.currentTarget : null;
  if (!element || press.button !== 0 || !press.isPrimary) return false;
  const rect = element.getBoundingClientRect();
  const percentAt = (x: number) => percentOfDuration(x, rect.left, rect.width);
  const { pointerId } = press;
  const x0 = press.clientX;
  const p0 = percentAt(x0);
  const outside = !isPercentInSelection(current, p0);
  let dragging = false;

  if (outside) handlers.setSelection(null);
  handlers.movePlayhead(p0, false);

  const stop = () => {
    window.removeEventListener('pointermove', onMove);
    window.removeEventListener('pointerup', onUp);
    window.removeEventListener('pointercancel', onCancel);
  };
  function onMove(event: PointerEvent) {
    if (event.pointerId !== pointerId) return;
    if (!dragging && !exceedsSelectionDragThreshold(x0, event.clientX)) return;
    dragging = true;
    const p = percentAt(event.clientX);
    handlers.setSelection(selectionFromPercents(p0, p));
    handlers.movePlayhead(p, false);
  }
  function onUp(event: PointerEvent) {
    if (event.pointerId !== pointerId) return;
    stop();
    const p = percentAt(event.clientX);
    if (dragging || exceedsSelectionDragThreshold(x0, event.clientX)) {
      const selection = selectionFromPercents(p0, p);
      handlers.setSelection(selection);
      handlers.commitSelection(selection);
      handlers.movePlayhead(selection ? selection.start : p0, true);
      return;
    }
    if (outside) handlers.commitSelection(null);
    handlers.movePlayhead(p, true);
  }
  function onCancel(event: PointerEvent) {
    if (event.pointerId !== pointerId) return;
    stop();
    handlers.setSelection(current);
  }
  window.addEventListener('pointermove', onMove);
  window.addEventListener('pointerup', onUp);
  window.addEventListener('pointercancel', onCancel);
  return true;
}
