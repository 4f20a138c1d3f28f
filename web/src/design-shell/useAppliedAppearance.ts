// The appearance a window applies: starts from the stored appearance, follows the preferences
// panel's set-theme, set-accent and set-density events (storing them unless `persist` is false; a
// null accent not stored returns to the theme's own accent),
// announces each applied theme and accent, and posts the theme to the other windows.
import { useEffect, useState } from 'react';
import { emitPageEvent, listenPageEvent, pageEvents } from '../desktopShell/pageEvents';
import { broadcastTheme, normalizeDensity, readAppearance, writeAppearance, type Appearance, type Density, type Theme } from './appearance';

export function useAppliedAppearance(): Appearance {
  const [theme, setTheme] = useState<Theme>(() => readAppearance().theme);
  const [accent, setAccent] = useState<string | null>(() => readAppearance().accent);
  const [density, setDensity] = useState<Density>(() => readAppearance().density);

  useEffect(() => {
    const stops = [
      listenPageEvent(pageEvents.setTheme, ({ theme: requested, persist }) => {
        if (requested !== 'dark' && requested !== 'light') return;
        if (persist !== false) writeAppearance({ theme: requested });
        setTheme(requested);
      }),
      listenPageEvent(pageEvents.setAccent, ({ accent: requested, persist }) => {
        // An undone preview goes back to no accent: the stylesheet's own one of each theme.
        if (requested === null && persist === false) {
          setAccent(null);
          return;
        }
        if (typeof requested !== 'string' || requested === '') return;
        if (persist === false) {
          setAccent(requested);
          return;
        }
        const stored = writeAppearance({ accent: requested }).accent;
        if (stored !== null) setAccent(stored);
      }),
      listenPageEvent(pageEvents.setDensity, ({ density: requested, persist }) => {
        if (requested !== 'roomy' && requested !== 'compact') return;
        if (persist !== false) writeAppearance({ density: requested });
        setDensity(normalizeDensity(requested));
      }),
    ];
    return () => stops.forEach((stop) => stop());
  }, []);

  useEffect(() => {
    emitPageEvent(pageEvents.themeChanged, { theme });
    broadcastTheme(theme);
  }, [theme]);

  useEffect(() => {
    emitPageEvent(pageEvents.accentChanged, { accent });
  }, [accent]);

  return { theme, accent, density };
}
