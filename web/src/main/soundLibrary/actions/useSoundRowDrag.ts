// Dragging result rows: in the page onto a sidebar playlist, or out of the window as files.
import { useCallback, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import type { SoundAssetDragPayload } from '../../../design-shell/sound/dragPayloads';
import { dragFilesOut, learningFields, recordPreferenceEvent, renderSoundForTransfer, startAssetPointerDrag } from '../../../design-shell/transfer';
import { isDesktopHost } from '../../../desktopShell';
import { selectedActionRows } from '../selection/soundSelection';
import { nativeDragFallback } from '../sendOut/sendOutMessages';
import type { SoundSelectionControls } from '../selection/useSoundSelection';
import type { SoundRow } from '../soundRow';
import { showToast } from './showToast';
import { errorText } from './soundActionMessages';
import type { SoundTransportSeam } from './soundTransportSeam';

export function dragPayloadFor(row: SoundRow, selection: { selectedKeys: ReadonlySet<string> }, displayedRows: readonly SoundRow[]): SoundAssetDragPayload {
  const rows = selection.selectedKeys.has(row.id) ? selectedActionRows({ selectedSound: null, selectedKeys: selection.selectedKeys, anchorIndex: 0 }, displayedRows) : selectedActionRows({ selectedSound: row, selectedKeys: new Set(), anchorIndex: 0 }, [row]);
  return { kind: 'sound-assets', assets: rows.map((entry) => ({ id: Number(entry.id), name: entry.name, path: entry.path })) };
}

export function useSoundRowDrag(options: { displayedRows: readonly SoundRow[]; selection: SoundSelectionControls; transport: SoundTransportSeam }) {
  const [draggedIds, setDraggedIds] = useState<ReadonlySet<string>>(new Set());
  const optionsRef = useRef(options);
  optionsRef.current = options;

  const onRowPointerDown = useCallback((row: SoundRow, index: number, event: ReactPointerEvent) => {
    const { displayedRows, selection, transport } = optionsRef.current;
    const payload = dragPayloadFor(row, selection.selectionRef.current, displayedRows);
    if (payload.assets.length === 0) return;
    let renders: Promise<string[]> | null = null;
    const renderAll = () => Promise.all(payload.assets.map(async (asset) => (await renderSoundForTransfer(asset.id, transport.renderOptions)).path));
    startAssetPointerDrag(event.nativeEvent, payload, {
      onStart: () => {
        if (!selection.selectionRef.current.selectedKeys.has(row.id)) selection.selectOnly(row, index);
        setDraggedIds(new Set(payload.assets.map((asset) => String(asset.id))));
        if (transport.fullSoundVariantEnabled) {
          renders = renderAll();
          renders.catch(() => {});
        }
      },
      onExternalDrop: () => {
        if (!isDesktopHost()) return;
        void (async () => {
          try {
            const paths = transport.fullSoundVariantEnabled ? await (renders ?? renderAll()) : payload.assets.map((asset) => asset.path ?? '').filter((path) => path !== '');
            const outcome = await dragFilesOut(paths);
            if (outcome === 'dropped') {
              const ids = payload.assets.map((asset) => asset.id);
              recordPreferenceEvent({ action: 'drag_adopt', assetIds: ids, ...learningFields(transport.sendOut.learningFor(ids)) });
            }
          } catch (error) {
            showToast(errorText(error, nativeDragFallback(transport.sendOut.lang)));
          }
        })();
      },
      onEnd: () => setDraggedIds(new Set()),
    });
  }, []);

  return { draggedIds, onRowPointerDown };
}
