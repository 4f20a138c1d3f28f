// What every tab gets from the panel: the working model and its updater.
import type { PreferencesModel } from '../preferencesModel';

export interface TabProps {
  model: PreferencesModel;
  setModel: (update: (current: PreferencesModel) => PreferencesModel) => void;
}

/** An updater that replaces one section of the model with a part of it changed. */
export function patchSection<K extends keyof PreferencesModel>(setModel: TabProps['setModel'], section: K) {
  return (patch: Partial<PreferencesModel[K]>) => setModel((current) => ({ ...current, [section]: { ...(current[section] as object), ...patch } }));
}
