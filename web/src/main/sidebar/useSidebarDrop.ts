// Drops onto the sidebar tree: the payload in flight, the marked target with its placement, the
// target being saved, and the commit of a drop. Drags arrive as the page's pointer-drag events
// or as native drag events on the rows.
import { useCallback, useEffect, useRef, useState, type DragEvent as ReactDragEvent } from 'react';
import { readSidebarDragData, type AssetDragPayload } from '../../design-shell/sound/dragPayloads';
import { emitPageEvent, listenPageEvent, pageEvents, type Lang } from '../../desktopShell';
import type { SidebarOrderItem } from './assetsApi';
import type { AssetItemType, AssetsSummary, SidebarEntry } from './assetsTypes';
import { dropPlacement, isDropAllowed, relativeHeight, reorderContainer, type DropPlacement } from './dropModel';
import { receivedDragPayload } from './receivedDragPayload';
import { dropFailedMessage, failureMessage, movedIntoFolderMessage, soundsAddedMessage } from './sidebarMessages';
import { findSummaryEntry } from './sidebarTreeModel';

export interface DropMark {
  entryId: string;
  placement: DropPlacement;
}

export interface SidebarDropActions {
  addToPlaylist: (playlistId: number, assetId: number) => Promise<unknown>;
  moveIntoFolder: (kind: Exclude<AssetItemType, 'folder'>, id: number, folderId: number) => Promise<unknown>;
  saveOrder: (parentId: number | null, items: SidebarOrderItem[]) => Promise<unknown>;
  openFolder: (folderId: number) => void;
  /** A drag began: show where it can land. */
  onDragStart: (payload: AssetDragPayload) => void;
}

const toast = (message: string) => emitPageEvent(pageEvents.toast, { message });

const dropKinds: readonly string[] = ['chat', 'playlist', 'folder'];

/** The drop row under a viewport point, from its data attributes. */
function dropRowAt(x: number, y: number): { element: Element; kind: AssetItemType; id: number } | null {
  const element = document.elementFromPoint(x, y)?.closest('[data-asset-drop-kind]') ?? null;
  if (!element) return null;
  const kind = element.getAttribute('data-asset-drop-kind') ?? '';
  const id = Number(element.getAttribute('data-asset-drop-id'));
  if (!dropKinds.includes(kind) || !Number.isInteger(id) || id <= 0) return null;
  return { element, kind: kind as AssetItemType, id };
}

async function commitDrop(payload: AssetDragPayload, target: SidebarEntry, placement: DropPlacement, summary: AssetsSummary, lang: Lang, actions: SidebarDropActions) {
  if (payload.kind === 'sound-assets') {
    let added = 0;
    const failures: unknown[] = [];
    for (const asset of payload.assets) {
      try {
        await actions.addToPlaylist(target.assetId, asset.id);
        added += 1;
      } catch (error) {
        failures.push(error);
      }
    }
    if (added === 0 && failures.length > 0) throw failures[0];
    const onlyName = payload.assets.length === 1 && payload.assets[0] ? payload.assets[0].name : null;
    toast(soundsAddedMessage(lang, target.label, added, failures.length, onlyName));
    return;
  }
  if (placement === 'inside') {
    if (payload.entryType === 'folder') return;
    await actions.moveIntoFolder(payload.entryType, payload.id, target.assetId);
    actions.openFolder(target.assetId);
    toast(movedIntoFolderMessage(lang, payload.label, target.label));
    return;
  }
  const order = reorderContainer(summary, { kind: payload.entryType, id: payload.id }, { kind: target.kind, id: target.assetId }, placement);
  if (order) await actions.saveOrder(order.parentId, order.items);
}

export function useSidebarDrop(summary: AssetsSummary | undefined, lang: Lang, actions: SidebarDropActions) {
  const [payload, setPayload] = useState<AssetDragPayload | null>(null);
  const [mark, setMark] = useState<DropMark | null>(null);
  const [savingId, setSavingId] = useState<string | null>(null);
  const enterCounts = useRef(new Map<string, number>());
  const latest = useRef({ summary, lang, actions, payload });
  latest.current = { summary, lang, actions, payload };

  const clear = useCallback(() => {
    setPayload(null);
    setMark(null);
    enterCounts.current.clear();
  }, []);

  /** The placement of a drop at this point of the row, when the drop is allowed there. */
  const allowedPlacement = useCallback((dragged: AssetDragPayload, target: SidebarEntry, element: Element, clientY: number): DropPlacement | null => {
    const current = latest.current.summary;
    if (!current) return null;
    const placement = dropPlacement(dragged, target, relativeHeight(clientY, element.getBoundingClientRect()), current);
    return isDropAllowed(dragged, target, placement, current) ? placement : null;
  }, []);

  const drop = useCallback(
    async (dragged: AssetDragPayload, target: SidebarEntry, placement: DropPlacement) => {
      const { summary: current, lang: language, actions: act } = latest.current;
      setMark(null);
      enterCounts.current.clear();
      if (!current || !isDropAllowed(dragged, target, placement, current)) {
        clear();
        emitPageEvent(pageEvents.assetDragEnd);
        return;
      }
      setSavingId(target.id);
      try {
        await commitDrop(dragged, target, placement, current, language, act);
      } catch (error) {
        toast(failureMessage(error, dropFailedMessage(language)));
      } finally {
        setSavingId(null);
        clear();
        emitPageEvent(pageEvents.assetDragEnd);
      }
    },
    [clear],
  );

  useEffect(() => {
    const offs = [
      listenPageEvent(pageEvents.assetDragStart, (detail) => {
        const started = receivedDragPayload(detail);
        if (!started) return;
        setPayload(started);
        latest.current.actions.onDragStart(started);
      }),
      listenPageEvent(pageEvents.assetDragEnd, clear),
      listenPageEvent(pageEvents.assetPointerDragMove, ({ payload: detail, x, y }) => {
        const dragged = receivedDragPayload(detail);
        const current = latest.current.summary;
        const row = typeof x === 'number' && typeof y === 'number' ? dropRowAt(x, y) : null;
        const target = row && current ? findSummaryEntry(current, row.kind, row.id) : null;
        const placement = dragged && row && target ? allowedPlacement(dragged, target, row.element, y as number) : null;
        setMark((held) => {
          if (!target || !placement) return held === null ? held : null;
          return held?.entryId === target.id && held.placement === placement ? held : { entryId: target.id, placement };
        });
      }),
      listenPageEvent(pageEvents.assetPointerDrop, ({ payload: detail, x, y }) => {
        const dragged = receivedDragPayload(detail);
        const current = latest.current.summary;
        const row = typeof x === 'number' && typeof y === 'number' ? dropRowAt(x, y) : null;
        const target = row && current ? findSummaryEntry(current, row.kind, row.id) : null;
        const placement = dragged && row && target ? allowedPlacement(dragged, target, row.element, y as number) : null;
        if (dragged && target && placement) void drop(dragged, target, placement);
        else setMark(null);
      }),
    ];
    window.addEventListener('dragend', clear);
    return () => {
      offs.forEach((off) => off());
      window.removeEventListener('dragend', clear);
    };
  }, [allowedPlacement, clear, drop]);

  /** Native drag events of one row. */
  const rowDragHandlers = useCallback(
    (entry: SidebarEntry) => {
      const hovered = (event: ReactDragEvent<HTMLElement>): DropPlacement | null => {
        const dragged = latest.current.payload ?? readSidebarDragData(event.dataTransfer);
        if (!dragged) return null;
        const placement = allowedPlacement(dragged, entry, event.currentTarget, event.clientY);
        if (!placement) return null;
        event.preventDefault();
        event.dataTransfer.dropEffect = dragged.kind === 'sound-assets' ? 'copy' : 'move';
        setMark((held) => (held?.entryId === entry.id && held.placement === placement ? held : { entryId: entry.id, placement }));
        return placement;
      };
      return {
        onDragEnter: (event: ReactDragEvent<HTMLElement>) => {
          enterCounts.current.set(entry.id, (enterCounts.current.get(entry.id) ?? 0) + 1);
          hovered(event);
        },
        onDragOver: (event: ReactDragEvent<HTMLElement>) => void hovered(event),
        onDragLeave: () => {
          const left = (enterCounts.current.get(entry.id) ?? 1) - 1;
          enterCounts.current.set(entry.id, left);
          if (left <= 0) {
            enterCounts.current.delete(entry.id);
            setMark((held) => (held?.entryId === entry.id ? null : held));
          }
        },
        onDrop: (event: ReactDragEvent<HTMLElement>) => {
          const dragged = readSidebarDragData(event.dataTransfer) ?? latest.current.payload;
          if (!dragged) return;
          const placement = allowedPlacement(dragged, entry, event.currentTarget, event.clientY);
          if (!placement) return;
          event.preventDefault();
          void drop(dragged, entry, placement);
        },
      };
    },
    [allowedPlacement, drop],
  );

  return { payload, mark, savingId, rowDragHandlers };
}
