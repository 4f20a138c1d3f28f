// The main window's root: which module is shown, the Back/Forward history, the preferences overlay
// with its first-run Bridge setup, and the requests other windows send to the main window.
import { useEffect } from 'react';
import { PreferencesCommandProvider, SoundScopeProvider } from '../design-shell';
import { emitPageEvent, pageEvents } from '../desktopShell';
import { ModuleCache } from './ModuleCache';
import { PreferencesOverlay } from './PreferencesOverlay';
import type { SidecarHealthDependencies } from './sidecarHealthMonitor';
import { scheduleStartupLoaderRemoval } from './startupLoader';
import { useBlurAfterPointerClick } from './useBlurAfterPointerClick';
import { useCrossWindowRequests } from './useCrossWindowRequests';
import { useModuleChoice } from './useModuleChoice';
import { useNavigationHistory } from './useNavigationHistory';
import { useOverlayAppearance } from './useOverlayAppearance';
import { usePreferencesOverlay } from './usePreferencesOverlay';
import { useSidecarHealth } from './useSidecarHealth';
import { useSoundScopeState } from './useSoundScopeState';
import { WorkbenchChrome } from './WorkbenchChrome';

export { bridgeSetupDismissedStorageKey, discardChangesQuestion } from './usePreferencesOverlay';

export function AppRoot({ healthDependencies }: { healthDependencies?: SidecarHealthDependencies }) {
  const health = useSidecarHealth(healthDependencies);
  const { activeModule, selectModule } = useModuleChoice();
  const history = useNavigationHistory();
  const preferences = usePreferencesOverlay(health.health);
  const overlayAppearance = useOverlayAppearance();
  useCrossWindowRequests(selectModule);
  const soundScope = useSoundScopeState();

  useEffect(() => scheduleStartupLoaderRemoval(), []);
  useBlurAfterPointerClick();

  // Modules stop their audio previews whenever the shown module or the overlay changes.
  useEffect(() => emitPageEvent(pageEvents.suspendAudioPreview), [activeModule, preferences.open]);

  return (
    <PreferencesCommandProvider activeModule={activeModule} preferencesOpen={preferences.open}>
      <SoundScopeProvider value={soundScope}>
        <WorkbenchChrome activeModule={activeModule} selectModule={selectModule} history={history} health={health} preferencesOpen={preferences.open}>
          <ModuleCache activeModule={activeModule} />
        </WorkbenchChrome>
      </SoundScopeProvider>
      {preferences.open && (
        <PreferencesOverlay
          theme={overlayAppearance.theme}
          accent={overlayAppearance.accent}
          tab={preferences.tab}
          onTabChange={preferences.changeTab}
          firstRun={preferences.firstRun}
        />
      )}
    </PreferencesCommandProvider>
  );
}
