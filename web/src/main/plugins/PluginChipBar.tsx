// The filter chips in their order; chips of a single-selection group sit together in a box.
import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import { useLang } from '../../desktopShell';
import { followPointer } from '../pointerDrag';
import { chipAreaMarginPx, chipDragThresholdPx, chipDropTarget, type Box } from './chipDragTarget';
import { folderChipId, groupOf, type ChipDropMode } from './filterChips';
import { chipTexts, fill, pick } from './pluginTexts';

export interface ChipView {
  id: string;
  name: string;
  on: boolean;
}

export interface PluginChipBarProps {
  chips: ChipView[];
  groups: string[][];
  onToggle: (id: string) => void;
  onRemove: (id: string) => void;
  onUngroup: (id: string) => void;
  onDrop: (dragged: string, target: string, mode: ChipDropMode, side: 'before' | 'after') => void;
}

interface ChipDrag {
  name: string;
  x: number;
  y: number;
  target: { target: string; mode: ChipDropMode; side: 'before' | 'after' } | null;
}

const boxOf = (element: Element): Box => {
  const { left, right, top, bottom } = element.getBoundingClientRect();
  return { left, right, top, bottom };
};

export function PluginChipBar({ chips, groups, onToggle, onRemove, onUngroup, onDrop }: PluginChipBarProps) {
  const { lang } = useLang();
  const bar = useRef<HTMLDivElement>(null);
  const [drag, setDrag] = useState<ChipDrag | null>(null);
  const abort = useRef<(() => void) | null>(null);
  useEffect(() => () => abort.current?.(), []);

  const startDrag = (event: ReactPointerEvent<HTMLElement>, chip: ChipView) => {
    if (event.button !== 0 || (event.target as HTMLElement).closest('.plugin-chip-remove')) return;
    const startX = event.clientX;
    const startY = event.clientY;
    const grouped = groupOf({ groups }, chip.id) !== undefined;
    let started = false;
    let cancelled = false;
    let latest: ChipDrag['target'] = null;
    const move = (moved: PointerEvent) => {
      if (!started && Math.hypot(moved.clientX - startX, moved.clientY - startY) < chipDragThresholdPx) return;
      started = true;
      const area = bar.current ? boxOf(bar.current) : null;
      const inside =
        area !== null &&
        moved.clientX >= area.left - chipAreaMarginPx &&
        moved.clientX <= area.right + chipAreaMarginPx &&
        moved.clientY >= area.top - chipAreaMarginPx &&
        moved.clientY <= area.bottom + chipAreaMarginPx;
      const chipBoxes = [...(bar.current?.querySelectorAll<HTMLElement>('[data-chip-id]') ?? [])].map((element) => {
        const id = element.dataset.chipId ?? '';
        return { id, box: boxOf(element), group: groupOf({ groups }, id) ?? null };
      });
      const groupAreas = [...(bar.current?.querySelectorAll<HTMLElement>('.plugin-chip-group') ?? [])].map((element) => ({
        members: [...element.querySelectorAll<HTMLElement>('[data-chip-id]')].map((member) => member.dataset.chipId ?? ''),
        box: boxOf(element),
      }));
      latest = inside ? chipDropTarget(chip.id, grouped, chipBoxes, groupAreas, moved.clientX, moved.clientY) : null;
      setDrag({ name: chip.name, x: moved.clientX + 12, y: moved.clientY + 12, target: latest });
    };
    const finish = () => {
      window.removeEventListener('keydown', onKey);
      window.removeEventListener('blur', cancel);
      window.removeEventListener('pointercancel', cancel, { capture: true });
      abort.current = null;
      setDrag(null);
      if (!started) return;
      const swallow = (click: MouseEvent) => {
        click.stopPropagation();
        click.preventDefault();
      };
      window.addEventListener('click', swallow, { capture: true, once: true });
      window.setTimeout(() => window.removeEventListener('click', swallow, { capture: true }), 0);
      if (!cancelled && latest) onDrop(chip.id, latest.target, latest.mode, latest.side);
    };
    const stop = followPointer(move, finish);
    const cancel = () => {
      cancelled = true;
      stop();
    };
    const onKey = (key: KeyboardEvent) => key.key === 'Escape' && cancel();
    window.addEventListener('keydown', onKey);
    window.addEventListener('blur', cancel);
    window.addEventListener('pointercancel', cancel, { capture: true, once: true });
    abort.current = cancel;
  };

  const blocks: Array<{ group: string[] | null; chips: ChipView[] }> = [];
  for (const chip of chips) {
    const group = groupOf({ groups }, chip.id) ?? null;
    const last = blocks.at(-1);
    if (group && last?.group === group) last.chips.push(chip);
    else blocks.push({ group, chips: [chip] });
  }
  const chipButton = (chip: ChipView, grouped: boolean) => {
    const folder = chip.id === folderChipId;
    return (
      <span
        key={chip.id}
        className="plugin-chip"
        data-on={chip.on ? 'true' : 'false'}
        data-chip-id={chip.id}
        data-drop={drag?.target?.target === chip.id ? drag.target.mode : undefined}
        onPointerDown={(event) => startDrag(event, chip)}
        onClick={(event) => event.target === event.currentTarget && onToggle(chip.id)}
      >
        <button type="button" aria-pressed={chip.on} title={chip.name} aria-label={fill(pick(lang, folder ? chipTexts.toggleFolder : chipTexts.toggle), { name: chip.name })} onClick={() => onToggle(chip.id)}>
          {chip.name}
        </button>
        {grouped ? null : (
          <button type="button" className="plugin-chip-remove" title={pick(lang, chipTexts.removeTitle)} aria-label={fill(pick(lang, folder ? chipTexts.removeFolder : chipTexts.remove), { name: chip.name })} onClick={() => onRemove(chip.id)}>
            ×
          </button>
        )}
      </span>
    );
  };
  return (
    <div ref={bar} className="plugin-chips">
      {drag ? (
        <span className="plugin-drag-label" style={{ left: drag.x, top: drag.y }}>
          {drag.name}
        </span>
      ) : null}
      {blocks.map((block) =>
        block.group ? (
          <span key={block.group.join('|')} className="plugin-chip-group" role="group" aria-label={pick(lang, chipTexts.group)} title={pick(lang, chipTexts.groupTitle)}>
            {block.chips.map((chip) => chipButton(chip, true))}
            <button type="button" className="plugin-chip-remove" aria-label={pick(lang, chipTexts.ungroup)} title={pick(lang, chipTexts.ungroupTitle)} onClick={() => onUngroup(block.chips[0]?.id ?? '')}>
              ×
            </button>
          </span>
        ) : (
          block.chips.map((chip) => chipButton(chip, false))
        ),
      )}
    </div>
  );
}
