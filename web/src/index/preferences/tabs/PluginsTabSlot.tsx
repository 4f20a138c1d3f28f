// The plug-ins tab: the plug-in browser's own settings editor, lent by the workbench the panel opens
// in. Without one (the panel alone) the tab shows only its heading.
import { usePreferencesHost, type PluginPreferences } from '../../../design-shell';

export interface PluginsTabSlotProps {
  value: PluginPreferences;
  onChange: (value: PluginPreferences) => void;
  title: string;
}

export function PluginsTabSlot({ value, onChange, title }: PluginsTabSlotProps) {
  const { PluginSettingsEditor } = usePreferencesHost();
  if (PluginSettingsEditor) return <PluginSettingsEditor value={value} onChange={onChange} />;
  return (
    <section className="pref-section">
      <div className="pref-section-head">
        <h3>{title}</h3>
      </div>
    </section>
  );
}
