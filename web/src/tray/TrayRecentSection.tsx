import { useLang } from '../desktopShell';
import type { TrayMenuItem } from '../trayMenuData';
import { trayRowKeys } from './trayRowKeys';
import { TrayItemRow } from './TrayItemRow';
import { trayTexts } from './trayTexts';

/** Recent items shown in the collapsed menu; the rest are behind "More". */
export const collapsedRecentCount = 3;

export interface TrayRecentSectionProps {
  recent: TrayMenuItem[];
  loading: boolean;
  loadFailed: boolean;
  onChoose: (item: TrayMenuItem) => void;
  onRetry: () => void;
  onMore: () => void;
}

export function TrayRecentSection({ recent, loading, loadFailed, onChoose, onRetry, onMore }: TrayRecentSectionProps) {
  const { lang } = useLang();
  const shown = recent.slice(0, collapsedRecentCount);
  const keys = trayRowKeys(shown);
  return (
    <section className="tray-section">
      <h2>{trayTexts.recent[lang]}</h2>
      {shown.map((item, index) => (
        <TrayItemRow key={keys[index]} item={item} onChoose={onChoose} />
      ))}
      {!loading && recent.length === 0 && <p className="tray-empty">{trayTexts.noRecent[lang]}</p>}
      {loading && <p className="tray-empty">{trayTexts.loading[lang]}</p>}
      {loadFailed && (
        <button type="button" className="tray-row" onClick={onRetry}>
          <span>{trayTexts.loadFailed[lang]}</span>
        </button>
      )}
      {recent.length > collapsedRecentCount && (
        <button type="button" className="tray-row tray-more" onClick={onMore}>
          {trayTexts.more[lang]}
          <span aria-hidden="true">›</span>
        </button>
      )}
    </section>
  );
}
