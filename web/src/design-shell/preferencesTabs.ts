// The preferences panel's tabs and the properties the workbench renders it with: the contract
// between the workbench, which owns the overlay and the current tab, and the panel module.
export const preferencesTabs = ['general', 'bridge', 'ai', 'learning', 'library', 'audio', 'plugins', 'pet', 'shortcuts'] as const;
export type PreferencesTab = (typeof preferencesTabs)[number];
export const isPreferencesTab = (value: unknown): value is PreferencesTab => typeof value === 'string' && (preferencesTabs as readonly string[]).includes(value);

export interface PreferencesPanelProps {
  tab: PreferencesTab;
  onTabChange: (tab: PreferencesTab) => void;
  firstRun: boolean;
}
