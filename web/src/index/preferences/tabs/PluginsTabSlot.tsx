// The place of the hosted plug-in settings editor. The editor is built with the plug-in browser;
// until it is in this build the tab shows only its heading and its section stays out of the
// dirty set. Pointing this file at the editor (and `pluginsTabEditable` at true) mounts it.
import type { PluginPreferences } from '../../../design-shell';

export const pluginsTabEditable = false;

export interface PluginsTabSlotProps {
  value: PluginPreferences;
  onChange: (value: PluginPreferences) => void;
  title: string;
}

export function PluginsTabSlot({ title }: PluginsTabSlotProps) {
  return (
    <section className="pref-section">
      <div className="pref-section-head">
        <h3>{title}</h3>
      </div>
    </section>
  );
}
