// The filter chips in their order; chips of a single-selection group sit together in a box.
import { useLang } from '../../desktopShell';
import { folderChipId, groupOf } from './filterChips';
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
}

export function PluginChipBar({ chips, groups, onToggle, onRemove, onUngroup }: PluginChipBarProps) {
  const { lang } = useLang();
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
      <span key={chip.id} className="plugin-chip" data-on={chip.on ? 'true' : 'false'} data-chip-id={chip.id} onClick={(event) => event.target === event.currentTarget && onToggle(chip.id)}>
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
    <div className="plugin-chips">
      {blocks.map((block) =>
        block.group ? (
          <span key={block.group.join('|')} className="plugin-chip-group" role="group" aria-label={pick(lang, chipTexts.group)} title={pick(lang, chipTexts.groupTitle)}>
            {block.chips.map((chip) => chipButton(chip, true))}
            <button type="button" aria-label={pick(lang, chipTexts.ungroup)} title={pick(lang, chipTexts.ungroupTitle)} onClick={() => onUngroup(block.chips[0]?.id ?? '')}>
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
