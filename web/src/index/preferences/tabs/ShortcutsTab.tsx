// Shortcuts: the shortcut editor over the working model's overrides.
import { useLang } from '../../../desktopShell';
import { PrefSection } from '../controls/PrefSection';
import { ShortcutEditor } from '../ShortcutEditor';
import type { TabProps } from './tabProps';

export function ShortcutsTab({ model, setModel }: TabProps) {
  const { lang, t } = useLang();
  return (
    <PrefSection title={t('scShortcuts')} description={t('scDesc')}>
      <ShortcutEditor lang={lang} value={model.shortcuts} onChange={(shortcuts) => setModel((current) => ({ ...current, shortcuts }))} />
    </PrefSection>
  );
}
