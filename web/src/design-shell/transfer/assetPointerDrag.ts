// Dragging sounds or sidebar entries inside the page with the pointer. One such drag runs at a
// time. A floating preview follows the pointer; the sidebar hears the drag through the window
// events and takes the drop. A sound dragged to the window's border leaves the page: the drag
// ends as an external drop, and the caller may hand the files to the native drag-out.
import { emitPageEvent, pageEvents } from '../../desktopShell/pageEvents';
import type { AssetDragPayload } from '../sound/dragPayloads';

export interface AssetPointerDragOptions {
  /** Pointer travel in px before the drag starts (at least 2). */
  threshold?: number;
  onStart?: () => void;
  onExternalDrop?: (payload: AssetDragPayload) => void;
  onEnd?: () => void;
}

export const defaultAssetDragThreshold = 6;
export const draggingRootClass = 'asset-pointer-dragging';
export const pointerPreviewClass = 'ds-asset-pointer-preview';

const previewOffsetPx = 12;
const windowMarginPx = 8;
const copiedVariables = ['--ds-accent', '--ds-accent-soft', '--ds-border', '--ds-font', '--ds-panel', '--ds-shadow', '--ds-text'];

type Press = Pick<PointerEvent, 'button' | 'isPrimary' | 'pointerType' | 'pointerId' | 'clientX' | 'clientY' | 'currentTarget'>;

let dragRunning = false;

/** Whether the pointer has left the press point by at least max(2, threshold) px. */
export function exceedsAssetDragThreshold(x0: number, y0: number, x1: number, y1: number, threshold = defaultAssetDragThreshold): boolean {
  return Math.hypot(x1 - x0, y1 - y0) >= Math.max(2, threshold);
}

/** The preview's top-left corner for a pointer at (x, y). */
export function pointerPreviewPosition(
  x: number,
  y: number,
  size: { width: number; height: number },
  view: { width: number; height: number },
): { left: number; top: number } {
  let left = x + previewOffsetPx;
  let top = y + previewOffsetPx;
  if (left + size.width > view.width - windowMarginPx) left = x - previewOffsetPx - size.width;
  if (top + size.height > view.height - windowMarginPx) top = y - previewOffsetPx - size.height;
  return { left: Math.max(windowMarginPx, left), top: Math.max(windowMarginPx, top) };
}

/** The preview's text: the entry's label, the one sound's name, or the count of sounds. */
export function pointerPreviewText(payload: AssetDragPayload): string {
  if (payload.kind === 'sidebar-entry') return payload.label;
  const [only] = payload.assets;
  return payload.assets.length === 1 && only ? only.name : `${payload.assets.length} audio files`;
}

const atWindowBorder = (x: number, y: number): boolean =>
  x <= 0 || y <= 0 || x >= window.innerWidth - 1 || y >= window.innerHeight - 1;

function buildPreview(payload: AssetDragPayload, source: Element): HTMLElement {
  const preview = document.createElement('div');
  preview.className = pointerPreviewClass;
  preview.dataset.kind = payload.kind === 'sidebar-entry' ? payload.entryType : 'sound';
  preview.textContent = pointerPreviewText(payload);
  const style = getComputedStyle(source);
  for (const name of copiedVariables) {
    const value = style.getPropertyValue(name);
    if (value) preview.style.setProperty(name, value);
  }
  return preview;
}

/**
 * Arms a drag on a press. Refused (false) unless the press is the primary button of a primary
 * mouse or pen pointer, no other drag runs and the payload carries at least one sound or an entry.
 */
export function startAssetPointerDrag(press: Press, payload: AssetDragPayload, options: AssetPointerDragOptions = {}): boolean {
  if (dragRunning || press.button !== 0 || !press.isPrimary || press.pointerType === 'touch') return false;
  // A drag of no sound carries nothing.
  if (payload.kind === 'sound-assets' && payload.assets.length === 0) return false;
  const source = press.currentTarget instanceof Element ? press.currentTarget : null;
  if (!source) return false;
  dragRunning = true;

  const { pointerId } = press;
  const x0 = press.clientX;
  const y0 = press.clientY;
  const threshold = options.threshold ?? defaultAssetDragThreshold;
  let started = false;
  let ended = false;
  let preview: HTMLElement | null = null;

  const blockClick = (event: Event) => {
    event.preventDefault();
    event.stopPropagation();
    source.removeEventListener('click', blockClick, true);
  };
  const removeClickBlocker = () => source.removeEventListener('click', blockClick, true);

  const place = (x: number, y: number) => {
    if (!preview) return;
    const rect = preview.getBoundingClientRect();
    const { left, top } = pointerPreviewPosition(x, y, rect, { width: window.innerWidth, height: window.innerHeight });
    preview.style.left = `${left}px`;
    preview.style.top = `${top}px`;
  };

  const start = (x: number, y: number) => {
    started = true;
    source.addEventListener('click', blockClick, true);
    try {
      source.setPointerCapture?.(pointerId);
    } catch {
      // The pointer may already be gone; the drag goes on with window listeners.
    }
    document.documentElement.classList.add(draggingRootClass);
    preview = buildPreview(payload, source);
    document.body.appendChild(preview);
    place(x, y);
    options.onStart?.();
    emitPageEvent(pageEvents.assetDragStart, payload);
  };

  const end = (how: 'external' | 'dropped' | 'cancelled') => {
    if (ended) return;
    ended = true;
    window.removeEventListener('pointermove', onMove, true);
    window.removeEventListener('pointerup', onUp, true);
    window.removeEventListener('pointercancel', onCancel, true);
    window.removeEventListener('blur', onBlur);
    window.removeEventListener('keydown', onKey, true);
    try {
      if (source.hasPointerCapture?.(pointerId)) source.releasePointerCapture(pointerId);
    } catch {
      // Already released.
    }
    document.documentElement.classList.remove(draggingRootClass);
    preview?.remove();
    preview = null;
    dragRunning = false;
    if (!started) return;
    if (how === 'external') {
      removeClickBlocker();
      options.onExternalDrop?.(payload);
    } else if (how === 'cancelled') {
      removeClickBlocker();
    }
    options.onEnd?.();
    emitPageEvent(pageEvents.assetDragEnd);
  };

  const isSound = payload.kind === 'sound-assets';

  function onMove(event: PointerEvent) {
    if (event.pointerId !== pointerId) return;
    if (!started) {
      if (!exceedsAssetDragThreshold(x0, y0, event.clientX, event.clientY, threshold)) return;
      start(event.clientX, event.clientY);
    }
    place(event.clientX, event.clientY);
    if (isSound && atWindowBorder(event.clientX, event.clientY)) {
      end('external');
      return;
    }
    emitPageEvent(pageEvents.assetPointerDragMove, { payload, x: event.clientX, y: event.clientY });
  }

  function onUp(event: PointerEvent) {
    if (event.pointerId !== pointerId) return;
    if (!started) {
      end('cancelled');
      return;
    }
    if (isSound && atWindowBorder(event.clientX, event.clientY)) {
      end('external');
      return;
    }
    emitPageEvent(pageEvents.assetPointerDrop, { payload, x: event.clientX, y: event.clientY });
    // The click that follows this release is swallowed; the blocker goes on the next turn.
    setTimeout(removeClickBlocker, 0);
    end('dropped');
  }

  function onCancel(event: PointerEvent) {
    if (event.pointerId !== pointerId) return;
    end(started && isSound ? 'external' : 'cancelled');
  }

  function onBlur() {
    end(started && isSound ? 'external' : 'cancelled');
  }

  function onKey(event: KeyboardEvent) {
    if (event.key !== 'Escape') return;
    event.preventDefault();
    event.stopImmediatePropagation();
    end('cancelled');
  }

  window.addEventListener('pointermove', onMove, true);
  window.addEventListener('pointerup', onUp, true);
  window.addEventListener('pointercancel', onCancel, true);
  window.addEventListener('blur', onBlur);
  window.addEventListener('keydown', onKey, true);
  return true;
}
