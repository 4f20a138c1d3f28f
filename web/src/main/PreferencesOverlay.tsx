// The preferences panel over the workbench, loaded on first use. In first-run mode it keeps the
// keyboard focus inside.
import { lazy, Suspense, useRef, type ComponentType, type CSSProperties, type KeyboardEvent } from 'react';
import { accentCssVariables, PreferencesHostProvider, type PreferencesPanelProps, type Theme } from '../design-shell';
import { emitPageEvent, pageEvents, useLang } from '../desktopShell';
import { workbenchPreferencesHost } from './workbenchPreferencesHost';

const DesignSettingsPanel = lazy(async () => {
  const module = await import('../index/PreferencesPanel');
  return { default: module.DesignSettingsPanel as ComponentType<PreferencesPanelProps> };
});

const focusableSelector = "button:not(:disabled), input:not(:disabled), [tabindex='0']";

export interface PreferencesOverlayProps extends PreferencesPanelProps {
  theme: Theme;
  accent: string | null;
}

export function PreferencesOverlay({ theme, accent, tab, onTabChange, firstRun }: PreferencesOverlayProps) {
  const { t } = useLang();
  const ref = useRef<HTMLDivElement>(null);

  const trapFocus = (event: KeyboardEvent) => {
    if (!firstRun || event.key !== 'Tab' || !ref.current) return;
    const focusable = [...ref.current.querySelectorAll<HTMLElement>(focusableSelector)];
    const first = focusable[0];
    const last = focusable.at(-1);
    if (!first || !last) return;
    if (event.shiftKey && document.activeElement === first) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && document.activeElement === last) {
      event.preventDefault();
      first.focus();
    }
  };

  return (
    <div
      ref={ref}
      className="prefs-window-overlay"
      role="dialog"
      aria-modal="true"
      aria-label={t(firstRun ? 'pBridgeWelcome' : 'prefs')}
      data-theme={theme}
      style={accent === null ? undefined : (accentCssVariables(accent) as CSSProperties)}
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) emitPageEvent(pageEvents.closePrefs);
      }}
      onKeyDown={trapFocus}
    >
      <PreferencesHostProvider value={workbenchPreferencesHost}>
        <Suspense fallback={null}>
          <DesignSettingsPanel tab={tab} onTabChange={onTabChange} firstRun={firstRun} />
        </Suspense>
      </PreferencesHostProvider>
    </div>
  );
}
