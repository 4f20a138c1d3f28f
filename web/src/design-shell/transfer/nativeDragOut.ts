// Files dragged out of the window to other applications, and the detection of such a drag that
// comes back: a drop of the same files on this window ends as "returned", so the page does not
// import its own files.
import { isDesktopHost, onCurrentWindowDragDrop, startFileDragOut, type FileDragOutEvent } from '../../desktopShell';
import { suspendAudioPreview } from '../sound/previewEvents';
import { dragOutImagePng } from './dragImage';
import { normalizeDragPath } from './dragPathNormalization';

export type DragOutOutcome = 'dropped' | 'returned' | 'cancelled';

export const noDragPathsMessage = 'No audio file is available to drag.';

/** After a drop elsewhere, how long a late drop event on this window may still mark it returned. */
export const lateReturnWaitMs = 300;
/** How long the record of a finished drag stays, for drop handlers that run after it. */
export const dragRecordLingerMs = 250;

interface NativeDragRecord {
  paths: Set<string>;
  token: symbol;
  returned: boolean;
}

let current: NativeDragRecord | null = null;

const wait = (ms: number): Promise<void> => new Promise((resolve) => setTimeout(resolve, ms));

/** The trimmed, non-empty paths, each once by its normalized form (the first spelling kept). */
export function distinctDragPaths(paths: readonly string[]): string[] {
  const seen = new Set<string>();
  const kept: string[] = [];
  for (const raw of paths) {
    const path = raw.trim();
    if (path === '') continue;
    const key = normalizeDragPath(path);
    if (seen.has(key)) continue;
    seen.add(key);
    kept.push(path);
  }
  return kept;
}

/** True when every one of `paths` (at least one) is among the record's. */
function allInRecord(record: NativeDragRecord, paths: readonly string[]): boolean {
  const normalized = paths.map((path) => path.trim()).filter((path) => path !== '').map(normalizeDragPath);
  return normalized.length > 0 && normalized.every((path) => record.paths.has(path));
}

/** Whether a drop of these files is this page's own drag-out coming back. */
export function isReturningNativeDrag(paths?: readonly string[] | null): boolean {
  if (!current) return false;
  if (!paths || paths.length === 0) return true;
  return allInRecord(current, paths);
}

/**
 * Drags the files out of the window. Resolves "dropped" when another application took them,
 * "returned" when they were dropped back on this window, else "cancelled". Fails before anything
 * starts when no path is left, and with the host's error text when the drag cannot start.
 */
export async function dragFilesOut(paths: readonly string[], onEvent?: (event: FileDragOutEvent) => void): Promise<DragOutOutcome> {
  const items = distinctDragPaths(paths);
  if (items.length === 0) throw new Error(noDragPathsMessage);

  const record: NativeDragRecord = { paths: new Set(items.map(normalizeDragPath)), token: Symbol('native-drag'), returned: false };
  current = record;
  const inHost = isDesktopHost();
  let stopListening: (() => void) | null = null;
  let dropped = false;
  try {
    if (inHost) {
      stopListening = await onCurrentWindowDragDrop((event) => {
        if (event.type === 'drop' && allInRecord(record, event.paths)) record.returned = true;
      });
    }
    const seeEvent = (event: FileDragOutEvent) => {
      onEvent?.(event);
      if (event.result === 'Dropped' && !dropped) {
        dropped = true;
        suspendAudioPreview();
      }
    };
    const answer = await startFileDragOut({ items, image: dragOutImagePng, mode: 'copy', onEvent: seeEvent });
    // A host may answer with the final step instead of sending it as an event.
    if (!dropped && answer !== null && typeof answer === 'object' && (answer as FileDragOutEvent).result === 'Dropped') {
      seeEvent(answer as FileDragOutEvent);
    }
    if (dropped && !record.returned && inHost) await wait(lateReturnWaitMs);
  } finally {
    stopListening?.();
    setTimeout(() => {
      if (current === record) current = null;
    }, dragRecordLingerMs);
  }
  if (dropped && record.returned) return 'returned';
  return dropped ? 'dropped' : 'cancelled';
}
