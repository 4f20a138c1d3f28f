import { useLang } from '../desktopShell';
import type { TrayMenuItem } from '../trayMenuData';
import { trayItemLabel, trayKindLabel } from './trayTexts';

export interface TrayItemRowProps {
  item: TrayMenuItem;
  onChoose: (item: TrayMenuItem) => void;
}

export function TrayItemRow({ item, onChoose }: TrayItemRowProps) {
  const { lang, t } = useLang();
  const label = trayItemLabel(item, lang, t);
  return (
    <button type="button" className="tray-row tray-session" title={label} onClick={() => onChoose(item)}>
      <span>{label}</span>
      <small>{trayKindLabel(item.kind, lang)}</small>
    </button>
  );
}
