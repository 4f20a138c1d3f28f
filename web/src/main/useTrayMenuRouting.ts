// The tray menu's actions, which the host sends to the main window as "tray-menu-action" events.
import { useCallback } from 'react';
import { useCommandSystem } from '../design-shell';
import { receivedFields } from '../desktopShell';
import { recordTrayRecent } from '../trayMenuData';
import { handleTrayMenuAction, type TrayActionTargets, type TrayMenuActionPayload } from './trayMenuActions';
import { useCurrentWindowEvent } from './useCurrentWindowEvent';

export function useTrayMenuRouting(targets: Omit<TrayActionTargets, 'openPlugins'>): void {
  const { executeCommand } = useCommandSystem();
  const openPlugins = useCallback(() => {
    recordTrayRecent('module', 'plugins');
    void executeCommand('app.module.plugins.open');
  }, [executeCommand]);

  useCurrentWindowEvent('tray-menu-action', (payload) => handleTrayMenuAction(receivedFields<TrayMenuActionPayload>(payload), { ...targets, openPlugins }));
}
