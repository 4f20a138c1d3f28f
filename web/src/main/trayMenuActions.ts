// What the tray menu's actions do in the main window.
import { emitPageEvent, pageEvents } from '../desktopShell';
import type { ModuleId } from './moduleIds';

export interface TrayMenuActionPayload {
  action?: unknown;
  itemId?: unknown;
  itemLabel?: unknown;
}

export interface TrayActionTargets {
  newChat: () => void;
  openPlugins: () => void;
  openFeedback: () => void;
  checkForUpdate: () => void;
  installUpdate: () => void;
  selectModule: (id: ModuleId) => void;
}

const trayModules: readonly ModuleId[] = ['chat', 'sound_library', 'project_library', 'tools'];

function positiveInteger(value: unknown): number | null {
  const id = typeof value === 'number' ? value : typeof value === 'string' && value.trim() !== '' ? Number(value) : NaN;
  return Number.isInteger(id) && id > 0 ? id : null;
}

export function handleTrayMenuAction(payload: TrayMenuActionPayload | null | undefined, targets: TrayActionTargets): void {
  const action = payload?.action;
  const itemId = payload?.itemId;
  if (action === 'new-chat') return targets.newChat();
  if (action === 'plugins' || (action === 'module' && itemId === 'plugins')) return targets.openPlugins();
  if (action === 'feedback') return targets.openFeedback();
  if (action === 'updates') return targets.installUpdate();
  if (action === 'check-update') return targets.checkForUpdate();
  if (action === 'module') {
    if (typeof itemId === 'string' && (trayModules as readonly string[]).includes(itemId)) targets.selectModule(itemId as ModuleId);
    return;
  }
  const id = positiveInteger(itemId);
  if (id === null) return;
  if (action === 'chat') {
    targets.selectModule('chat');
    emitPageEvent(pageEvents.openChat, { chatId: id });
  } else if (action === 'playlist') {
    targets.selectModule('sound_library');
    emitPageEvent(pageEvents.openPlaylist, { playlistId: id, name: typeof payload?.itemLabel === 'string' ? payload.itemLabel : '' });
  } else if (action === 'folder') {
    targets.selectModule('sound_library');
    emitPageEvent(pageEvents.trayOpenSidebarItem, { kind: 'folder', id });
  }
}
