// The theme and accent of the preferences overlay, which sits outside the workbench frame: they
// follow what the workbench announces it applied.
import { useEffect, useState } from 'react';
import { normalizeAccent, readAppearance, type Theme } from '../design-shell';
import { listenPageEvent, pageEvents } from '../desktopShell';

export function useOverlayAppearance(): { theme: Theme; accent: string | null } {
  const [theme, setTheme] = useState<Theme>(() => readAppearance().theme);
  const [accent, setAccent] = useState<string | null>(() => readAppearance().accent);

  useEffect(() => {
    const stops = [
      listenPageEvent(pageEvents.themeChanged, ({ theme: announced }) => {
        if (announced === 'dark' || announced === 'light') setTheme(announced);
      }),
      listenPageEvent(pageEvents.accentChanged, ({ accent: announced }) => setAccent(normalizeAccent(announced))),
    ];
    return () => stops.forEach((stop) => stop());
  }, []);

  return { theme, accent };
}
