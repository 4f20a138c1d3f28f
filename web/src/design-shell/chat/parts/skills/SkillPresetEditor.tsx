// The prompt-preset editor of a skill: choose the built-in defaults, a saved preset or a new one,
// edit its name and prompt, save it or use it for the pane.
import { useEffect, useId, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import type { Lang } from '../../../../desktopShell/LanguageProvider';
import type { SkillDetail, SkillProfileRevision } from '../../chatTypes';
import {
  draftForBuiltin,
  draftForNew,
  draftForPreset,
  initialPresetDraft,
  presetListName,
  presetNameLimit,
  presetPromptLimit,
  presetSaveRefusal,
  savedPresets,
  type PresetDraft,
} from './presetEditorModel';
import { skillDisplayName } from './skillLabels';
import { useModalDialog } from '../../../modalDialogs';
import './SkillPresetEditor.css';

const texts = {
  en: {
    dialog: 'Edit Skill prompt preset',
    title: 'Prompt preset',
    close: 'Close',
    preset: 'Preset',
    loading: 'Loading…',
    builtin: 'Built-in defaults',
    newPreset: 'New preset',
    addNew: '+ New',
    name: 'Name',
    prompt: 'Prompt',
    namePlaceholder: 'Name this preset',
    builtinNamePlaceholder: 'Provided by the Skill',
    promptPlaceholder: 'Describe what this Skill should do by default…',
    builtinPromptPlaceholder: "Use the Skill's built-in behavior",
    saving: 'Saving…',
    saveChanges: 'Save changes',
    savePreset: 'Save preset',
    use: 'Use this preset',
    cancel: 'Cancel',
  },
  zh: {
    dialog: '编辑 Skill 提示词预设',
    title: '提示词 Preset',
    close: '关闭',
    preset: '预设',
    loading: '加载中…',
    builtin: '内置默认',
    newPreset: '新建预设',
    addNew: '+ 新建',
    name: '名称',
    prompt: '提示词',
    namePlaceholder: '输入预设名称',
    builtinNamePlaceholder: '由 Skill 提供',
    promptPlaceholder: '用自然语言描述这个 Skill 默认要完成的任务…',
    builtinPromptPlaceholder: '使用 Skill 的内置默认行为',
    saving: '保存中…',
    saveChanges: '保存更改',
    savePreset: '保存预设',
    use: '使用此预设',
    cancel: '取消',
  },
} as const;

/** How close the dragged form may come to the window's edges. */
const edgeMarginPx = 8;

export interface SkillPresetEditorProps {
  skill: SkillDetail;
  lang: Lang;
  saving: boolean;
  revisions: readonly SkillProfileRevision[];
  revisionsLoading: boolean;
  error: string | null;
  /** Preset id (none for a new preset), trimmed name and prompt. */
  onSave: (presetId: string | undefined, name: string, prompt: string) => void;
  /** The revision to use, or null for the built-in defaults. */
  onApply: (revision: SkillProfileRevision | null) => void;
  onClose: () => void;
}

export function SkillPresetEditor({ skill, lang, saving, revisions, revisionsLoading, error, onSave, onApply, onClose }: SkillPresetEditorProps) {
  const t = texts[lang];
  const titleId = useId();
  const listId = useId();
  const presets = savedPresets(revisions);
  const [draft, setDraft] = useState<PresetDraft>(() => initialPresetDraft(skill, revisions));
  const [listOpen, setListOpen] = useState(false);
  const [localError, setLocalError] = useState<string | null>(null);
  const [position, setPosition] = useState<{ left: number; top: number } | null>(null);
  const form = useRef<HTMLFormElement>(null);

  // The presets arrive after the editor opens: start again from what the skill runs with.
  const wasLoading = useRef(revisionsLoading);
  useEffect(() => {
    if (wasLoading.current && !revisionsLoading) setDraft(initialPresetDraft(skill, revisions));
    wasLoading.current = revisionsLoading;
  }, [revisionsLoading, skill, revisions]);

  const { choice } = draft;
  const builtin = choice.kind === 'builtin';
  const chosenRevision = choice.kind === 'preset' ? presets.find((revision) => revision.presetId === choice.presetId) : undefined;
  const choose = (next: PresetDraft) => {
    setDraft(next);
    setListOpen(false);
    setLocalError(null);
  };

  // The chat's commands stay still behind the editor. Escape closes the open list first, then the editor.
  useModalDialog(undefined, form);
  const escape = useRef({ listOpen, onClose });
  escape.current = { listOpen, onClose };
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      if (escape.current.listOpen) setListOpen(false);
      else escape.current.onClose();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, []);

  const selectorText = (() => {
    if (revisionsLoading) return t.loading;
    if (choice.kind === 'builtin') return t.builtin;
    if (choice.kind === 'new') return t.newPreset;
    const index = presets.findIndex((revision) => revision.presetId === choice.presetId);
    const found = presets[index];
    return found ? presetListName(found, index, lang) : draft.name || t.newPreset;
  })();

  const save = () => {
    if (builtin || saving) return;
    const refusal = presetSaveRefusal(draft.name, draft.prompt, lang);
    setLocalError(refusal);
    if (refusal) return;
    onSave(choice.kind === 'preset' ? choice.presetId : undefined, draft.name.trim(), draft.prompt.trim());
  };

  const startDrag = (event: ReactPointerEvent<HTMLElement>) => {
    if (event.button !== 0 || (event.target instanceof Element && event.target.closest('button'))) return;
    const box = form.current?.getBoundingClientRect();
    if (!box) return;
    const dx = event.clientX - box.left;
    const dy = event.clientY - box.top;
    const move = (moveEvent: PointerEvent) => {
      const maxLeft = Math.max(edgeMarginPx, window.innerWidth - box.width - edgeMarginPx);
      const maxTop = Math.max(edgeMarginPx, window.innerHeight - box.height - edgeMarginPx);
      setPosition({
        left: Math.min(maxLeft, Math.max(edgeMarginPx, moveEvent.clientX - dx)),
        top: Math.min(maxTop, Math.max(edgeMarginPx, moveEvent.clientY - dy)),
      });
    };
    const end = () => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', end);
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', end);
  };

  const shownError = localError ?? error;
  const option = (key: string, label: string, checked: boolean, pick: () => void) => (
    <li key={key} role="option" aria-selected={checked} className="ds-preset-option" onClick={pick}>
      <span>{label}</span>
      {checked ? <span aria-hidden="true">✓</span> : null}
    </li>
  );

  return (
    <div
      className="ds-preset-backdrop"
      onPointerDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <form
        ref={form}
        className="ds-preset-editor"
        role="dialog"
        aria-modal="true"
        aria-label={t.dialog}
        style={position ? { position: 'fixed', left: position.left, top: position.top, margin: 0 } : undefined}
        onSubmit={(event) => {
          event.preventDefault();
          save();
        }}
      >
        <header className="ds-preset-header" onPointerDown={startDrag}>
          <span id={titleId} className="ds-preset-title">
            <strong>{skillDisplayName(skill, lang)}</strong> {t.title}
          </span>
          <button type="button" className="ds-preset-close" aria-label={t.close} title={t.close} onClick={onClose}>
            ×
          </button>
        </header>

        <div className="ds-preset-row">
          <span className="ds-preset-label">{t.preset}</span>
          <div className="ds-preset-selector">
            <button
              type="button"
              className="ds-preset-selector-button"
              aria-label={t.preset}
              aria-haspopup="listbox"
              aria-expanded={listOpen}
              aria-controls={listId}
              disabled={saving || revisionsLoading}
              onClick={() => setListOpen((open) => !open)}
            >
              {selectorText}
            </button>
            <button type="button" className="ds-preset-new" disabled={saving || revisionsLoading} onClick={() => choose(draftForNew(presets.length, lang))}>
              {t.addNew}
            </button>
            {listOpen ? (
              <ul id={listId} className="ds-preset-list" role="listbox" aria-label={t.preset}>
                {option('builtin', t.builtin, choice.kind === 'builtin', () => choose(draftForBuiltin()))}
                {option('new', t.newPreset, choice.kind === 'new', () => choose(draftForNew(presets.length, lang)))}
                {presets.map((revision, index) =>
                  option(
                    revision.id,
                    presetListName(revision, index, lang),
                    choice.kind === 'preset' && choice.presetId === revision.presetId,
                    () => choose(draftForPreset(revision, lang)),
                  ),
                )}
              </ul>
            ) : null}
          </div>
        </div>

        <label className="ds-preset-field">
          <span className="ds-preset-label">{t.name}</span>
          <input
            value={draft.name}
            maxLength={presetNameLimit}
            placeholder={builtin ? t.builtinNamePlaceholder : t.namePlaceholder}
            disabled={saving || builtin}
            onChange={(event) => setDraft({ ...draft, name: event.target.value })}
          />
        </label>
        <label className="ds-preset-field">
          <span className="ds-preset-label">{t.prompt}</span>
          <textarea
            value={draft.prompt}
            maxLength={presetPromptLimit}
            rows={8}
            placeholder={builtin ? t.builtinPromptPlaceholder : t.promptPlaceholder}
            disabled={saving || builtin}
            onChange={(event) => setDraft({ ...draft, prompt: event.target.value })}
          />
        </label>

        {shownError ? (
          <p className="ds-preset-error" role="alert">
            {shownError}
          </p>
        ) : null}

        <footer className="ds-preset-footer">
          <button type="button" className="ds-preset-cancel" onClick={onClose}>
            {t.cancel}
          </button>
          {builtin || choice.kind === 'preset' ? (
            <button
              type="button"
              className="ds-preset-use"
              disabled={saving || revisionsLoading || (choice.kind === 'preset' && !chosenRevision)}
              onClick={() => onApply(builtin ? null : (chosenRevision ?? null))}
            >
              {t.use}
            </button>
          ) : null}
          {builtin ? null : (
            <button type="submit" className="ds-preset-save" disabled={saving}>
              {saving ? t.saving : choice.kind === 'preset' ? t.saveChanges : t.savePreset}
            </button>
          )}
        </footer>
      </form>
    </div>
  );
}
