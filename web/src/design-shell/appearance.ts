// The user's theme, accent colour and row density: stored in web storage, normalised on every read
// and write, and turned into the CSS custom properties the shell stylesheet reads.
import { listenPageChannel, pageChannels, postToPageChannel } from '../desktopShell/pageEvents';
import { readLocalStorage, writeLocalStorage } from '../desktopShell/webStorage';

export type Theme = 'dark' | 'light';
export type Density = 'roomy' | 'compact';

export interface Appearance {
  theme: Theme;
  /** "#" and six lower-case hexadecimal digits; null keeps the stylesheet's own accent. */
  accent: string | null;
  density: Density;
}

export const appearanceStorageKey = 'quillarby.designShell.appearance';

/** The accents the preferences panel offers, in order; the first counts as current when none is stored. */
export const accentPalette = ['#e0795c', '#5aa873', '#5a86c8', '#c85a9e'] as const;

export const accentVariableNames = ['--ds-accent', '--ds-accent-soft', '--ds-accent-hover'] as const;
export type AccentVariableName = (typeof accentVariableNames)[number];

export const defaultAppearance: Readonly<Appearance> = { theme: 'dark', accent: null, density: 'roomy' };

export function normalizeTheme(value: unknown): Theme {
  return value === 'light' ? 'light' : 'dark';
}

export function normalizeDensity(value: unknown): Density {
  return value === 'compact' ? 'compact' : 'roomy';
}

export function normalizeAccent(value: unknown): string | null {
  if (typeof value !== 'string') return null;
  const trimmed = value.trim();
  return /^#[0-9a-f]{6}$/i.test(trimmed) ? trimmed.toLowerCase() : null;
}

function normalizeAppearance(value: Partial<Record<keyof Appearance, unknown>>): Appearance {
  return { theme: normalizeTheme(value.theme), accent: normalizeAccent(value.accent), density: normalizeDensity(value.density) };
}

export function readAppearance(): Appearance {
  const stored = readLocalStorage(appearanceStorageKey);
  if (stored === null) return { ...defaultAppearance };
  try {
    const parsed: unknown = JSON.parse(stored);
    if (parsed === null || typeof parsed !== 'object' || Array.isArray(parsed)) return { ...defaultAppearance };
    return normalizeAppearance(parsed as Partial<Record<keyof Appearance, unknown>>);
  } catch {
    return { ...defaultAppearance };
  }
}

/** Merges the fields present in `partial` into the stored appearance, stores it and returns it. */
export function writeAppearance(partial: Partial<Record<keyof Appearance, unknown>>): Appearance {
  const current = readAppearance();
  const next = normalizeAppearance({
    theme: 'theme' in partial ? partial.theme : current.theme,
    accent: 'accent' in partial ? partial.accent : current.accent,
    density: 'density' in partial ? partial.density : current.density,
  });
  writeLocalStorage(appearanceStorageKey, JSON.stringify(next));
  return next;
}

function channels(accent: string): [number, number, number] {
  const hex = accent.replace(/^#/, '');
  return [0, 2, 4].map((offset) => parseInt(hex.slice(offset, offset + 2), 16)) as [number, number, number];
}

/** "#e0795c" → the accent, rgba(224, 121, 92, 0.14) and rgb(197, 106, 81). */
export function accentCssVariables(accent: string): Record<AccentVariableName, string> {
  const [r, g, b] = channels(accent);
  const hover = [r, g, b].map((channel) => Math.round(channel * 0.88));
  return {
    '--ds-accent': accent,
    '--ds-accent-soft': `rgba(${r}, ${g}, ${b}, 0.14)`,
    '--ds-accent-hover': `rgb(${hover.join(', ')})`,
  };
}

export function applyAccentToElement(element: HTMLElement, accent: string): void {
  for (const [name, value] of Object.entries(accentCssVariables(accent))) element.style.setProperty(name, value);
}

/** Applies the accent to the workbench root and the preferences overlay. */
export function applyAccentToShell(accent: string): void {
  for (const element of document.querySelectorAll<HTMLElement>('.design-shell, .prefs-window-overlay')) {
    applyAccentToElement(element, accent);
  }
}

/** Posts the applied theme to the other windows; does nothing where broadcast channels are missing. */
export function broadcastTheme(theme: Theme): void {
  postToPageChannel(pageChannels.appearance, { theme });
}

/** Calls `onTheme` for every valid theme another window announces; returns the unsubscribe function. */
export function listenThemeBroadcast(onTheme: (theme: Theme) => void): () => void {
  return listenPageChannel(pageChannels.appearance, ({ theme }) => {
    if (theme === 'dark' || theme === 'light') onTheme(theme);
  });
}
