// The effect chain and the ways plug-ins reach it and REAPER: additions, pointer drags of cards
// and chain entries, native drops from outside the page, and the imports with their dialog.
import { useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import { isDesktopHost } from '../../desktopShell';
import type { ChainEntryView } from './EffectChainStrip';
import { insertIntoChain, moveInChain, removeFromChain, withRecent } from './effectChain';
import { importTexts, type ToastMessage } from './importOutcome';
import type { UiLanguage } from './pluginCategories';
import type { PluginCard } from './pluginCards';
import { startPluginDragImport } from './pluginsApi';
import type { PluginWorkspace } from './pluginStorage';
import { browserTexts, pick } from './pluginTexts';
import type { PluginLibrary, PluginRecord } from './pluginTypes';
import { scrollElement } from './usePluginPaging';
import { usePluginImports } from './usePluginImports';
import { usePluginPointerDrag, type DragSource } from './usePluginPointerDrag';

const messageOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));

export interface ChainDeps {
  lang: UiLanguage;
  library: PluginLibrary | null;
  workspace: PluginWorkspace;
  updateWorkspace: (change: (current: PluginWorkspace) => PluginWorkspace) => void;
  recordById: ReadonlyMap<string, PluginRecord>;
  cardOfBuild: (id: string) => PluginCard | null;
  load: () => Promise<PluginLibrary | null>;
  showToast: (message: ToastMessage | null) => void;
  setNotice: (text: string | null) => void;
}

export interface ImportDialogEntry {
  id: string;
  name: string;
  status?: string;
  error?: string | null;
}

export function usePluginChain({ lang, library, workspace, updateWorkspace, recordById, cardOfBuild, load, showToast, setNotice }: ChainDeps) {
  const chainList = useRef<HTMLOListElement>(null);
  const [nativeDrop, setNativeDrop] = useState<number | null>(null);

  const drag = usePluginPointerDrag({
    listRef: chainList,
    blocked: () => imports.busy || imports.dialog.open,
    onDrop: (source, position) => dropOnChain(source, position),
    onPress: (source, ended) => {
      if (source.kind !== 'card' || !isDesktopHost() || !library?.bridgeReady) return;
      // Whether nothing was imported depends on where the drag ended, which may come after the
      // sidecar's answer: each outcome waits for the gesture's end.
      startPluginDragImport(source.id)
        .then(async (answer) => {
          if (answer) {
            showToast({ kind: 'info', text: answer.message });
            void load();
            return;
          }
          const drag = await ended;
          if (drag.started && !drag.cancelled && !drag.overChain) showToast({ kind: 'info', text: pick(lang, browserTexts.noImport) });
        })
        .catch(async (error: unknown) => {
          if ((await ended).started) setNotice(messageOf(error));
        });
    },
  });
  const imports = usePluginImports({
    lang,
    library,
    chain: workspace.chain,
    reload: load,
    showToast,
    addRecent: (ids) => updateWorkspace((current) => ({ ...current, recent: withRecent(current.recent, ids) })),
    lastDragEndAt: drag.lastDragEndAt,
  });

  const add = (id: string, position?: number) => {
    if (imports.busy) return;
    const change = insertIntoChain(workspace.chain, id, position);
    if ('refused' in change) {
      showToast({ kind: 'warning', text: pick(lang, importTexts.chainFull) });
      return;
    }
    updateWorkspace((current) => ({ ...current, chain: change.chain }));
    if (position === undefined) window.requestAnimationFrame(() => scrollElement(chainList.current, { left: chainList.current?.scrollWidth ?? 0 }));
  };
  const move = (from: number, to: number, id: string) => updateWorkspace((current) => ({ ...current, chain: moveInChain(current.chain, from, to, id) }));
  const dropOnChain = (source: DragSource, position: number) => {
    if (source.kind === 'card') add(source.id, position);
    else move(source.index, position, source.id);
  };
  const entries: ChainEntryView[] = workspace.chain.map((id) => ({ id, card: cardOfBuild(id), fallbackName: recordById.get(id)?.name ?? null }));

  /** A card's press starts a pointer drag from its picture or its free space, not its buttons. */
  const beginCardDrag = (event: ReactPointerEvent<HTMLElement>, card: PluginCard) => {
    const button = (event.target as HTMLElement).closest('button');
    if (button && !button.classList.contains('plugin-card-shot')) return;
    drag.begin(event, { kind: 'card', id: card.id, name: card.name });
  };
  const beginEntryDrag = (event: ReactPointerEvent<HTMLElement>, index: number) => {
    const id = workspace.chain[index];
    if (id === undefined || !recordById.has(id) || (event.target as HTMLElement).closest('button')) return;
    drag.begin(event, { kind: 'chain', index, id, name: entries[index]?.card?.name ?? id });
  };
  /** A native drop from outside the page: a plug-in's build id, or a chain entry's position. */
  const nativeDropOnChain = (kind: 'plugin' | 'chain', value: string, position: number) => {
    if (kind === 'plugin') {
      if (value) add(value, position);
      return;
    }
    const from = Number.parseInt(value, 10);
    const id = workspace.chain[from];
    if (id !== undefined) move(from, position, id);
  };

  const dialogEntries: ImportDialogEntry[] =
    imports.dialog.result?.items.map((item) => ({ id: item.pluginId, name: recordById.get(item.pluginId)?.name ?? item.name ?? item.pluginId, status: item.status, error: item.error ?? null })) ??
    (imports.pending?.ids ?? workspace.chain).map((id) => ({ id, name: recordById.get(id)?.name ?? id }));

  return {
    chainList,
    entries,
    dropPosition: drag.dropPosition ?? nativeDrop,
    setNativeDrop,
    dragLabel: drag.label,
    abortDrag: drag.abort,
    imports,
    add,
    remove: (index: number) => updateWorkspace((current) => ({ ...current, chain: removeFromChain(current.chain, index) })),
    clear: () => updateWorkspace((current) => ({ ...current, chain: [] })),
    chooseChannel: (index: number, id: string) => updateWorkspace((current) => ({ ...current, chain: current.chain.map((each, at) => (at === index ? id : each)) })),
    beginCardDrag,
    beginEntryDrag,
    nativeDropOnChain,
    dialogEntries,
  };
}
