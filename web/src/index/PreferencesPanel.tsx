// The preferences panel: header, the tab navigation with the changed tabs marked, the current
// tab's content, and the footer with Cancel and Apply (or, in first-run mode, a single button that
// closes the panel).
import { useCallback, useRef } from 'react';
import { emitPageEvent, pageEvents, useLang } from '../desktopShell';
import type { PreferencesPanelProps, PreferencesTab } from '../design-shell';
import { PreferencesTabContent } from './preferences/PreferencesTabContent';
import { usePreferencesPanelState } from './preferences/usePreferencesPanelState';
import './index.css';
import './preferences/preferencesTabs.css';

const tabLabels: ReadonlyArray<{ tab: PreferencesTab; key?: string; en?: string; zh?: string }> = [
  { tab: 'general', key: 'tabDisplay' },
  { tab: 'bridge', key: 'tabBridge' },
  { tab: 'ai', key: 'tabAi' },
  { tab: 'learning', en: 'Sound learning', zh: '声音学习' },
  { tab: 'library', key: 'tabLibrary' },
  { tab: 'audio', key: 'tabAudio' },
  { tab: 'plugins', en: 'Plugins', zh: 'Plugins' },
  { tab: 'pet', key: 'tabPet' },
  { tab: 'shortcuts', key: 'tabShortcuts' },
];

const applyingText = { en: 'Applying…', zh: '应用中…' } as const;

export function DesignSettingsPanel({ tab, onTabChange, firstRun = false }: PreferencesPanelProps) {
  const { lang, t } = useLang();
  const pageRef = useRef<HTMLDivElement>(null);
  const overlay = useCallback(() => pageRef.current?.closest<HTMLElement>('.prefs-window-overlay') ?? null, []);
  const state = usePreferencesPanelState(tab, overlay);
  const close = () => emitPageEvent(pageEvents.closePrefs);
  const label = (entry: (typeof tabLabels)[number]) => (entry.key ? t(entry.key) : (entry[lang] ?? ''));
  const current = tabLabels.find((entry) => entry.tab === tab) ?? tabLabels[0];

  return (
    <div ref={pageRef} className={`ds-settings-page${firstRun ? ' bridge-setup-page' : ''}`}>
      <section className="preferences-card" aria-label={t(firstRun ? 'pBridgeWelcome' : 'prefs')} aria-busy={!state.loaded}>
        <header className="preferences-header">
          <h2>{t(firstRun ? 'pBridgeWelcome' : 'prefs')}</h2>
          <button type="button" className="preferences-close" aria-label="Close preferences" onClick={close}>
            ×
          </button>
        </header>
        <div className="preferences-body">
          {!firstRun && (
            <nav className="preferences-nav" aria-label="Preference sections">
              {tabLabels.map((entry) => (
                <button
                  key={entry.tab}
                  type="button"
                  className={`preferences-tab${entry.tab === tab ? ' active' : ''}`}
                  aria-current={entry.tab === tab ? 'page' : undefined}
                  onClick={() => onTabChange(entry.tab)}
                >
                  <span>{label(entry)}</span>
                  {state.dirty.has(entry.tab) && (
                    <span className="preferences-dirty" aria-label="changed">
                      •
                    </span>
                  )}
                </button>
              ))}
            </nav>
          )}
          <div className="preferences-content">
            <PreferencesTabContent tab={firstRun ? 'bridge' : tab} firstRun={firstRun} state={state} overlay={overlay} fallbackTitle={current ? label(current) : ''} />
          </div>
        </div>
        <footer className="preferences-footer">
          {firstRun ? (
            <button type="button" className="preferences-primary" onClick={close}>
              {t(state.bridgeInstalled ? 'pBridgeContinue' : 'pBridgeLater')}
            </button>
          ) : (
            <>
              <button type="button" className="preferences-secondary" onClick={close}>
                {t('cancel')}
              </button>
              <button type="button" className="preferences-primary" disabled={!state.loaded || state.applying || state.dirty.size === 0} onClick={() => void state.apply()}>
                {state.applying ? applyingText[lang] : t('apply')}
              </button>
            </>
          )}
        </footer>
      </section>
    </div>
  );
}
