// Display: theme, density, accent and language, each previewed at once in the whole window; the
// panel stores them on Apply or undoes them on close.
import { accentPalette, applyAccentToShell, type Density, type Theme } from '../../../design-shell';
import { emitPageEvent, pageEvents, useLang } from '../../../desktopShell';
import { PrefSection } from '../controls/PrefSection';
import { SegmentedChoice } from '../controls/SegmentedChoice';
import { SettingsRow } from '../controls/SettingsRow';
import type { Lang } from '../preferencesModel';
import { patchSection, type TabProps } from './tabProps';

const languageDescription = '界面语言 / Interface language.';

export interface DisplayTabProps extends TabProps {
  overlay: () => HTMLElement | null;
}

function setRootAttribute(name: string, value: string, overlay: HTMLElement | null) {
  document.querySelector('.design-shell')?.setAttribute(name, value);
  overlay?.setAttribute(name, value);
}

export function DisplayTab({ model, setModel, overlay }: DisplayTabProps) {
  const { t, setLang } = useLang();
  const appearance = model.appearance;
  const patch = patchSection(setModel, 'appearance');

  const chooseTheme = (theme: Theme) => {
    patch({ theme });
    setRootAttribute('data-theme', theme, overlay());
    emitPageEvent(pageEvents.setTheme, { theme, persist: false });
  };
  const chooseDensity = (density: Density) => {
    patch({ density });
    setRootAttribute('data-density', density, overlay());
    emitPageEvent(pageEvents.setDensity, { density, persist: false });
  };
  const chooseAccent = (accent: string) => {
    patch({ accent });
    applyAccentToShell(accent);
    emitPageEvent(pageEvents.setAccent, { accent, persist: false });
  };
  const chooseLanguage = (lang: Lang) => {
    patch({ lang });
    setLang(lang, { persist: false });
  };

  return (
    <PrefSection title={t('dispTitle')} description={t('dispDesc')}>
      <div className="pref-group-label">{t('appearance')}</div>
      <SettingsRow title={t('theme')} description={t('themeDesc')}>
        <SegmentedChoice label={t('theme')} value={appearance.theme} onChange={chooseTheme} options={[{ value: 'light', label: t('light') }, { value: 'dark', label: t('dark') }]} />
      </SettingsRow>
      <SettingsRow title={t('density')} description={t('densityDesc')}>
        <SegmentedChoice label={t('density')} value={appearance.density} onChange={chooseDensity} options={[{ value: 'roomy', label: t('roomy') }, { value: 'compact', label: t('compact') }]} />
      </SettingsRow>
      <SettingsRow title={t('accent')} description={t('accentDesc')}>
        <div className="pref-swatches">
          {accentPalette.map((colour, index) => (
            <button
              key={colour}
              type="button"
              className={`pref-swatch${colour === appearance.accent ? ' active' : ''}`}
              aria-label={`${t('accent')} ${index + 1}`}
              aria-pressed={colour === appearance.accent}
              style={{ background: colour }}
              onClick={() => chooseAccent(colour)}
            />
          ))}
        </div>
      </SettingsRow>
      <SettingsRow title={t('language')} description={languageDescription}>
        <SegmentedChoice<Lang> label={t('language')} value={appearance.lang} onChange={chooseLanguage} options={[{ value: 'zh', label: '中文' }, { value: 'en', label: 'English' }]} />
      </SettingsRow>
    </PrefSection>
  );
}
