// Whether the preferences overlay is open and on which tab: opened by the chrome's event, closed by
// its own event, Escape or the backdrop (asking before unapplied changes are dropped), both kept as
// navigation scopes, and opened once in first-run mode on the Bridge tab when the sidecar first
// answers while the Bridge setup was never dismissed.
import { useCallback, useEffect, useRef, useState } from 'react';
import { isPreferencesTab, recordNavigation, useNavigationScope, type PreferencesTab } from '../design-shell';
import { listenPageEvent, pageEvents, readLocalStorage, receivedFields, writeLocalStorage } from '../desktopShell';
import type { HealthLight } from './sidecarHealthMonitor';

export const bridgeSetupDismissedStorageKey = 'quillarby.bridgeSetup.dismissed';
export const discardChangesQuestion = '放弃未应用的更改？\nDiscard unapplied changes?';

export interface PreferencesOverlayState {
  open: boolean;
  tab: PreferencesTab;
  changeTab: (tab: PreferencesTab) => void;
  firstRun: boolean;
}

const tabOf = (value: unknown): PreferencesTab | null => {
  const { tab } = receivedFields<{ tab: PreferencesTab }>(value);
  return isPreferencesTab(tab) ? tab : null;
};

export function usePreferencesOverlay(sidecarHealth: HealthLight): PreferencesOverlayState {
  const [open, setOpen] = useState(false);
  const [tab, setTab] = useState<PreferencesTab>('general');
  const [firstRun, setFirstRun] = useState(false);
  const [bridgeSetupPending, setBridgeSetupPending] = useState(() => readLocalStorage(bridgeSetupDismissedStorageKey) !== 'true');
  const dirty = useRef(false);

  const currentOpen = useNavigationScope('app.preferences', { open }, (value) => setOpen(receivedFields<{ open: boolean }>(value).open === true));
  const currentTab = useNavigationScope(
    'app.preferences-tab',
    { tab },
    (value) => {
      const next = tabOf(value);
      if (next) setTab(next);
    },
    (value) => tabOf(value) !== null,
  );

  const changeOpen = useCallback(
    (next: boolean) => {
      const from = currentOpen().open;
      if (next === from) return;
      recordNavigation({ label: next ? 'Open Preferences' : 'Close Preferences', changes: [{ scope: 'app.preferences', from: { open: from }, to: { open: next } }] });
      setOpen(next);
    },
    [currentOpen],
  );

  const changeTab = useCallback(
    (next: PreferencesTab) => {
      const from = currentTab().tab;
      if (next === from) return;
      recordNavigation({ label: `Open ${next} preferences`, changes: [{ scope: 'app.preferences-tab', from: { tab: from }, to: { tab: next } }] });
      setTab(next);
    },
    [currentTab],
  );

  const close = useCallback(() => {
    if (!currentOpen().open) return;
    if (!firstRun && dirty.current && !window.confirm(discardChangesQuestion)) return;
    if (firstRun) {
      writeLocalStorage(bridgeSetupDismissedStorageKey, 'true');
      setFirstRun(false);
    }
    changeOpen(false);
  }, [changeOpen, currentOpen, firstRun]);

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === 'Escape' && currentOpen().open) close();
    };
    window.addEventListener('keydown', onKeyDown);
    const stops = [
      listenPageEvent(pageEvents.openPrefs, () => changeOpen(true)),
      listenPageEvent(pageEvents.closePrefs, close),
      listenPageEvent(pageEvents.prefsDirtyChanged, (payload) => (dirty.current = payload.dirty === true)),
      () => window.removeEventListener('keydown', onKeyDown),
    ];
    return () => stops.forEach((stop) => stop());
  }, [changeOpen, close, currentOpen]);

  // First successful health answer with the Bridge setup still pending: open it in first-run mode.
  useEffect(() => {
    if (sidecarHealth !== 'ok' || !bridgeSetupPending) return;
    setBridgeSetupPending(false);
    setFirstRun(true);
    setTab('bridge');
    setOpen(true);
  }, [sidecarHealth, bridgeSetupPending]);

  return { open, tab, changeTab, firstRun };
}
