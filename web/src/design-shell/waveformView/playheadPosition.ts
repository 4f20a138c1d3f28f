// The playhead's place (the CSS variable the transport sets) and the scroll that keeps a point of
// a zoomed waveform under the pointer.

export const playheadVariable = '--ds-playhead-left';

const clamp = (value: number, low: number, high: number): number => Math.min(Math.max(value, low), high);

/** The playhead's percent, 0 to 100; 0 when the variable is absent or not a number. */
export function readPlayheadPercent(element: HTMLElement | null | undefined): number {
  const value = Number.parseFloat(element?.style.getPropertyValue(playheadVariable) ?? '');
  return Number.isFinite(value) ? clamp(value, 0, 100) : 0;
}

/** Scrolls so that `percent` of the zoomed content sits `anchorPx` from the scroller's left edge. */
export function scrollToZoomAnchor(scroller: Pick<HTMLElement, 'clientWidth' | 'scrollLeft'>, zoom: number, percent: number, anchorPx: number): void {
  const width = scroller.clientWidth;
  if (!(width > 0) || !(zoom > 1)) {
    scroller.scrollLeft = 0;
    return;
  }
  const content = width * zoom;
  scroller.scrollLeft = clamp((percent / 100) * content - anchorPx, 0, content - width);
}
