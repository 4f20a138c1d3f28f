// What the workbench lends the preferences panel: the project library's settings source and the
// plug-in settings editor, which belong to the workbench's own modules.
import { defaultPluginPreferences, type InstrumentTarget, type PluginSettingsEditorProps, type PreferencesHost } from '../design-shell';
import { PluginSettingsTab } from './plugins/PluginSettingsTab';
import { useProjectLibraryPreferencesSource } from './projectLibrary/projectLibraryPreferencesSource';

const instrumentTargets: readonly InstrumentTarget[] = ['if-needed', 'new-track', 'selected-track'];
const isInstrumentTarget = (value: unknown): value is InstrumentTarget => instrumentTargets.includes(value as InstrumentTarget);

/** The stored plug-in section, with the defaults where a field is missing or not understood. */
function WorkbenchPluginSettings({ value, onChange }: PluginSettingsEditorProps) {
  const settings = {
    instrumentTarget: isInstrumentTarget(value.instrumentTarget) ? value.instrumentTarget : defaultPluginPreferences.instrumentTarget,
    hideOfflineHardware: typeof value.hideOfflineHardware === 'boolean' ? value.hideOfflineHardware : defaultPluginPreferences.hideOfflineHardware,
  };
  return <PluginSettingsTab value={settings} onChange={(next) => onChange({ ...value, ...next })} />;
}

export const workbenchPreferencesHost: PreferencesHost = {
  useProjectLibrarySource: useProjectLibraryPreferencesSource,
  PluginSettingsEditor: WorkbenchPluginSettings,
};
