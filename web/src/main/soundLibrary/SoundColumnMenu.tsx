// The column menu: shuffle, auto-size, reset, and one checkbox item per column by group.
import { useCommandSystem } from '../../design-shell/commands/CommandProvider';
import { useLang } from '../../desktopShell';
import { soundColumnGroups, soundColumns } from './soundColumns';
import type { SoundColumnLayout } from './useSoundColumnLayout';
import './SoundColumnMenu.css';

export function SoundColumnMenu({ layout, onShuffle }: { layout: SoundColumnLayout; onShuffle: () => void }) {
  const { t } = useLang();
  const { executeCommand } = useCommandSystem();
  const { columnMenu, setColumnMenu } = layout;
  if (!columnMenu) return null;
  const close = () => setColumnMenu(null);
  return (
    <>
      <button type="button" className="sound-column-menu-scrim" aria-label={t('soundColumnClose')} onClick={close} onContextMenu={(event) => { event.preventDefault(); close(); }} />
      <div className="sound-column-menu" role="menu" style={{ left: columnMenu.x, top: columnMenu.y }}>
        <button type="button" role="menuitem" onClick={() => { close(); onShuffle(); }}>
          {t('soundColumnShuffle')}
        </button>
        <button type="button" role="menuitemcheckbox" aria-checked={layout.soundAutoResize} onClick={() => void executeCommand('sounds.columns.toggleAutoResize')}>
          <span className="sound-column-menu-tick">{layout.soundAutoResize ? '✓' : ''}</span>
          {t('soundColumnAutoResize')}
        </button>
        <button type="button" role="menuitem" className="indented" onClick={() => void executeCommand('sounds.columns.reset')}>
          {t('soundColumnReset')}
        </button>
        {soundColumnGroups.map((group) => (
          <div key={group.id} role="group" aria-label={t(`soundColumnGroup_${group.id}`)}>
            <div className="sound-column-menu-separator" role="separator" />
            <div className="sound-column-menu-group">{t(`soundColumnGroup_${group.id}`)}</div>
            {soundColumns
              .filter((column) => column.group === group.id)
              .map((column) => {
                const shown = layout.visibleSoundColumns.includes(column.id);
                return (
                  <button key={column.id} type="button" role="menuitemcheckbox" aria-checked={shown} onClick={() => layout.toggleSoundColumn(column.id)}>
                    <span className="sound-column-menu-tick">{shown ? '✓' : ''}</span>
                    {t(`soundColumn_${column.id}`)}
                  </button>
                );
              })}
          </div>
        ))}
      </div>
    </>
  );
}
