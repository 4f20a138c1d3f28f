// Choosing a plug-in's device categories, or going back to the automatic one.
import { useEffect, useState } from 'react';
import { useLang } from '../../desktopShell';
import { categoryLabel, deviceCategories } from './pluginCategories';
import { pick } from './pluginTexts';

const editorTexts = {
  title: { en: 'Device categories', zh: '设备分类' },
  hint: { en: 'Select multiple tags to use in plugin filters.', zh: '可多选，保存后用于插件筛选。' },
  group: { en: 'Choose device categories', zh: '选择设备分类' },
  reset: { en: 'Reset to automatic', zh: '恢复自动分类' },
  saved: { en: 'Saved', zh: '已保存' },
  pickOne: { en: 'Select at least one category', zh: '请至少选择一种分类' },
  save: { en: 'Save', zh: '保存' },
  saving: { en: 'Saving…', zh: '保存中…' },
  failed: { en: 'Categories were not saved. Please try again.', zh: '分类未保存，请重试。' },
};

export interface PluginCategoryEditorProps {
  categories: string[];
  custom: boolean;
  onSave: (categories: string[] | null) => Promise<string[]>;
}

export function PluginCategoryEditor({ categories, custom, onSave }: PluginCategoryEditorProps) {
  const { lang } = useLang();
  const [chosen, setChosen] = useState<string[]>(categories);
  const [saving, setSaving] = useState(false);
  const [status, setStatus] = useState<'saved' | 'failed' | null>(null);
  const givenKey = categories.join('\n');
  useEffect(() => setChosen(givenKey ? givenKey.split('\n') : []), [givenKey]);

  const changed = chosen.length !== categories.length || chosen.some((key) => !categories.includes(key));
  const labels = chosen.map((key) => categoryLabel(key, lang));
  const summary = labels.slice(0, 2).join(' · ') + (labels.length > 2 ? ` +${labels.length - 2}` : '');

  const save = async (value: string[] | null) => {
    if (saving) return;
    setSaving(true);
    setStatus(null);
    try {
      setChosen(await onSave(value));
      setStatus('saved');
    } catch {
      setStatus('failed');
    } finally {
      setSaving(false);
    }
  };
  const toggle = (key: string) => {
    setStatus(null);
    setChosen((current) => (current.includes(key) ? current.filter((each) => each !== key) : [...current, key]));
  };

  return (
    <details className="plugin-editor" open>
      <summary title={labels.join(' · ')}>
        {pick(lang, editorTexts.title)} <span>{summary}</span>
      </summary>
      <p>{pick(lang, editorTexts.hint)}</p>
      <div role="group" aria-label={pick(lang, editorTexts.group)} className="plugin-category-grid">
        {deviceCategories.map(({ key }) => (
          <button key={key} type="button" aria-pressed={chosen.includes(key)} disabled={saving} onClick={() => toggle(key)}>
            {categoryLabel(key, lang)}
          </button>
        ))}
      </div>
      <div className="plugin-editor-actions">
        <button type="button" disabled={saving || (!custom && !changed)} onClick={() => void save(null)}>
          {pick(lang, editorTexts.reset)}
        </button>
        <span role={status === 'failed' ? 'alert' : undefined}>
          {status === 'failed' ? pick(lang, editorTexts.failed) : chosen.length === 0 ? pick(lang, editorTexts.pickOne) : status === 'saved' ? pick(lang, editorTexts.saved) : ''}
        </span>
        <button type="button" disabled={saving || !changed || chosen.length === 0} onClick={() => void save(chosen)}>
          {pick(lang, saving ? editorTexts.saving : editorTexts.save)}
        </button>
      </div>
    </details>
  );
}
