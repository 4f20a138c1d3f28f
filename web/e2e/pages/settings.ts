// Test-only page: exposes the settings client to browser tests as `window.settingsProbe`.
import { fetchPreferences, savePreferences } from '../../src/design-shell/settingsClient';

declare global {
  interface Window {
    settingsProbe?: { fetchPreferences: typeof fetchPreferences; savePreferences: typeof savePreferences };
  }
}

window.settingsProbe = { fetchPreferences, savePreferences };
