import type { ReactNode } from 'react';
import { usePreferences } from '../settingsHooks';
import { CommandProvider } from './CommandProvider';

/** The command provider as the windows mount it, fed with the overrides of the stored preferences. */
export function PreferencesCommandProvider(props: { activeModule: string; preferencesOpen: boolean; children: ReactNode }) {
  const { data } = usePreferences();
  return <CommandProvider {...props} loadedOverrides={data?.shortcuts?.overrides} />;
}
