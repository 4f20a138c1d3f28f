// The effect chain at the bottom of the browser: entries in import order, native drops of plug-ins
// and chain entries dragged from outside the page (the page's own cards and entries move by
// pointer dragging), and the Clear and Import buttons.
import { forwardRef, useState, type DragEvent, type PointerEvent as ReactPointerEvent } from 'react';
import { useLang } from '../../desktopShell';
import { dropIndex } from './effectChain';
import type { PluginCard } from './pluginCards';
import { chainItemDragType, pluginDragType } from './pluginTypes';
import { PluginChannelChooser } from './PluginChannelChooser';
import { chainTexts, fill, pick } from './pluginTexts';

const edgePx = 32;
const nativeScrollStepPx = 18;

export interface ChainEntryView {
  id: string;
  card: PluginCard | null;
  fallbackName: string | null;
}

export interface EffectChainStripProps {
  entries: ChainEntryView[];
  dropPosition: number | null;
  importBusy: boolean;
  choosersDisabled: boolean;
  canImport: boolean;
  onRemove: (index: number) => void;
  onClear: () => void;
  onImport: () => void;
  onChooseChannel: (index: number, id: string) => void;
  onEntryPointerDown: (event: ReactPointerEvent<HTMLLIElement>, index: number) => void;
  onNativeDrop: (kind: 'plugin' | 'chain', value: string, position: number) => void;
  onNativeHover: (position: number | null) => void;
}

/** The drop position among a list's entries for a pointer at `x`. */
export function listDropIndex(list: HTMLElement, x: number): number {
  const centres = [...list.querySelectorAll<HTMLElement>('[data-chain-index]')].map((entry) => {
    const box = entry.getBoundingClientRect();
    return box.left + box.width / 2;
  });
  return dropIndex(centres, x);
}

/** Scrolls the list by `step` towards an edge the pointer is within 32 px of. */
export function scrollNearEdge(list: HTMLElement, x: number, step: number): void {
  const box = list.getBoundingClientRect();
  if (x - box.left < edgePx) list.scrollLeft -= step;
  else if (box.right - x < edgePx) list.scrollLeft += step;
}

const draggedKind = (event: DragEvent): 'plugin' | 'chain' | null =>
  event.dataTransfer.types.includes(chainItemDragType) ? 'chain' : event.dataTransfer.types.includes(pluginDragType) ? 'plugin' : null;

export const EffectChainStrip = forwardRef<HTMLOListElement, EffectChainStripProps>(function EffectChainStrip(props, listRef) {
  const { lang } = useLang();
  const [nativeOver, setNativeOver] = useState(false);
  const { entries, dropPosition, importBusy } = props;

  const onDragOver = (event: DragEvent<HTMLOListElement>) => {
    const kind = draggedKind(event);
    if (!kind || importBusy) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = kind === 'plugin' ? 'copy' : 'move';
    scrollNearEdge(event.currentTarget, event.clientX, nativeScrollStepPx);
    setNativeOver(true);
    props.onNativeHover(listDropIndex(event.currentTarget, event.clientX));
  };
  const onDrop = (event: DragEvent<HTMLOListElement>) => {
    const kind = draggedKind(event);
    setNativeOver(false);
    props.onNativeHover(null);
    if (!kind || importBusy) return;
    event.preventDefault();
    const value = event.dataTransfer.getData(kind === 'plugin' ? pluginDragType : chainItemDragType);
    props.onNativeDrop(kind, value, listDropIndex(event.currentTarget, event.clientX));
  };

  return (
    <section className="plugin-chain" aria-label={pick(lang, chainTexts.label)} data-native-over={nativeOver ? 'true' : 'false'}>
      <h3>{pick(lang, chainTexts.title)}</h3>
      <ol
        ref={listRef}
        className="plugin-chain-list"
        aria-label={pick(lang, chainTexts.list)}
        onDragOver={onDragOver}
        onDragLeave={() => {
          setNativeOver(false);
          props.onNativeHover(null);
        }}
        onDrop={onDrop}
      >
        {entries.length === 0 ? <li className="plugin-chain-empty">{pick(lang, chainTexts.empty)}</li> : null}
        {entries.map((entry, index) => {
          const position = String(index + 1).padStart(2, '0');
          const name = entry.card?.name ?? entry.fallbackName ?? pick(lang, chainTexts.unavailable);
          return (
            <li
              key={`${index}:${entry.id}`}
              className="plugin-chain-entry"
              data-chain-index={index}
              data-drop-before={dropPosition === index ? 'true' : undefined}
              data-unavailable={entry.card ? undefined : 'true'}
              draggable={false}
              onPointerDown={(event) => props.onEntryPointerDown(event, index)}
            >
              <span className="plugin-chain-position">{position}</span>
              <span className="plugin-chain-name">{name}</span>
              {entry.card ? (
                <PluginChannelChooser
                  name={entry.card.name}
                  variants={entry.card.variants}
                  selectedId={entry.id}
                  defaultId={entry.card.defaultVariantId}
                  disabled={props.choosersDisabled}
                  onChange={(id) => props.onChooseChannel(index, id)}
                />
              ) : null}
              <button
                type="button"
                aria-label={fill(pick(lang, chainTexts.remove), { position })}
                onPointerDown={(event) => event.stopPropagation()}
                onClick={() => props.onRemove(index)}
              >
                ×
              </button>
            </li>
          );
        })}
        {dropPosition !== null && dropPosition === entries.length && entries.length > 0 ? <li className="plugin-chain-drop-end" aria-hidden="true" /> : null}
      </ol>
      <div className="plugin-chain-actions">
        <button type="button" disabled={entries.length === 0 || importBusy} onClick={props.onClear}>
          {pick(lang, chainTexts.clear)}
        </button>
        <button type="button" className="is-primary" disabled={!props.canImport || importBusy} onClick={props.onImport}>
          {pick(lang, chainTexts.import)}
        </button>
      </div>
    </section>
  );
});
