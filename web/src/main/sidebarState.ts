import { readLocalStorage, writeLocalStorage } from '../desktopShell';

export interface SidebarState {
  open: boolean;
  width: number;
}

export const sidebarStateStorageKey = 'quillarby.designShell.sidebarState';
export const sidebarMinWidth = 220;
export const sidebarMaxWidth = 380;
export const sidebarDefaultWidth = 274;

export const clampSidebarWidth = (width: number) => Math.min(sidebarMaxWidth, Math.max(sidebarMinWidth, width));

export function parseSidebarState(stored: string | null): SidebarState {
  const fallback = { open: true, width: sidebarDefaultWidth };
  if (stored === null) return fallback;
  try {
    const parsed: unknown = JSON.parse(stored);
    if (parsed === null || typeof parsed !== 'object') return fallback;
    const { open, width } = parsed as Partial<Record<keyof SidebarState, unknown>>;
    return {
      open: typeof open === 'boolean' ? open : true,
      width: typeof width === 'number' && Number.isFinite(width) ? clampSidebarWidth(width) : sidebarDefaultWidth,
    };
  } catch {
    return fallback;
  }
}

export const readSidebarState = () => parseSidebarState(readLocalStorage(sidebarStateStorageKey));
export const writeSidebarState = (state: SidebarState) => writeLocalStorage(sidebarStateStorageKey, JSON.stringify(state));
