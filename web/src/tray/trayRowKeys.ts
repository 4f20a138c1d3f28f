import { trayItemKey, type TrayMenuItem } from '../trayMenuData';

/** React keys for a list of rows: the item key, with a suffix on repeats (a pin listed twice). */
export function trayRowKeys(items: readonly TrayMenuItem[]): string[] {
  const seen = new Map<string, number>();
  return items.map((item) => {
    const key = trayItemKey(item.kind, item.id);
    const count = seen.get(key) ?? 0;
    seen.set(key, count + 1);
    return count === 0 ? key : `${key}#${count}`;
  });
}
