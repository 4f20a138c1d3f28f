// The appearance a window applies: starts from the stored appearance, follows the preferences
// panel's set-theme, set-accent and set-density events (storing them unless `persist` is false),
// announces each applied theme and accent, and posts the theme to the other windows.
import { useEffect, useState } from 'react';
import { broadcastTheme, normalizeDensity, readAppearance, writeAppearance, type Appearance, type Density, type Theme } from './appearance';

interface SetAppearanceDetail {
  theme?: unknown;
  accent?: unknown;
  density?: unknown;
  persist?: unknown;
}

function detailOf(event: Event): SetAppearanceDetail {
  const detail = (event as CustomEvent<unknown>).detail;
  return detail !== null && typeof detail === 'object' ? (detail as SetAppearanceDetail) : {};
}

export function useAppliedAppearance(): Appearance {
  const [theme, setTheme] = useState<Theme>(() => readAppearance().theme);
  const [accent, setAccent] = useState<string | null>(() => readAppearance().accent);
  const [density, setDensity] = useState<Density>(() => readAppearance().density);

  useEffect(() => {
    const onSetTheme = (event: Event) => {
      const { theme: requested, persist } = detailOf(event);
      if (requested !== 'dark' && requested !== 'light') return;
      if (persist !== false) writeAppearance({ theme: requested });
      setTheme(requested);
    };
    const onSetAccent = (event: Event) => {
      const { accent: requested, persist } = detailOf(event);
      if (typeof requested !== 'string' || requested === '') return;
      if (persist === false) {
        setAccent(requested);
        return;
      }
      const stored = writeAppearance({ accent: requested }).accent;
      if (stored !== null) setAccent(stored);
    };
    const onSetDensity = (event: Event) => {
      const { density: requested, persist } = detailOf(event);
      if (requested !== 'roomy' && requested !== 'compact') return;
      if (persist !== false) writeAppearance({ density: requested });
      setDensity(normalizeDensity(requested));
    };
    window.addEventListener('quillarby:set-theme', onSetTheme);
    window.addEventListener('quillarby:set-accent', onSetAccent);
    window.addEventListener('quillarby:set-density', onSetDensity);
    return () => {
      window.removeEventListener('quillarby:set-theme', onSetTheme);
      window.removeEventListener('quillarby:set-accent', onSetAccent);
      window.removeEventListener('quillarby:set-density', onSetDensity);
    };
  }, []);

  useEffect(() => {
    window.dispatchEvent(new CustomEvent('quillarby:theme-changed', { detail: { theme } }));
    broadcastTheme(theme);
  }, [theme]);

  useEffect(() => {
    window.dispatchEvent(new CustomEvent('quillarby:accent-changed', { detail: { accent } }));
  }, [accent]);

  return { theme, accent, density };
}
