// The prompt-preset editor of the bound skill: loads the version's saved presets, saves one (it
// goes first in the list and is applied at once) and applies a preset or the built-in defaults to
// the skill. Late answers (another conversation, the editor opened again) are ignored.
import { useEffect, useRef, useState } from 'react';
import type { Lang } from '../../../desktopShell/LanguageProvider';
import type { SkillDetail, SkillProfileRevision } from '../chatTypes';
import { SkillPresetEditor } from '../parts/skills/SkillPresetEditor';
import { fetchSkillProfileRevisions, saveSkillProfileRevision } from '../skillsApi';
import { panelTexts } from './panelTexts';
import { errorText } from './skillState';

export interface SkillPresetPanelProps {
  detail: SkillDetail;
  lang: Lang;
  conversationKey: string;
  onApplied: (detail: SkillDetail) => void;
  onClose: () => void;
}

/** The skill as it runs with `revision`, or with its built-in defaults for null. */
export function detailWithRevision(detail: SkillDetail, revision: SkillProfileRevision | null): SkillDetail {
  if (revision === null) {
    return { ...detail, profileRevisionId: null, defaultParameters: detail.builtInDefaultParameters, promptPreset: '', promptPresetId: '', promptPresetName: '', promptPresetResolverVersion: 0 };
  }
  return {
    ...detail,
    profileRevisionId: revision.id,
    defaultParameters: revision.defaultParameters,
    promptPreset: revision.promptPreset,
    promptPresetId: revision.presetId,
    promptPresetName: revision.presetName,
    promptPresetResolverVersion: revision.resolverVersion,
  };
}

export function SkillPresetPanel({ detail, lang, conversationKey, onApplied, onClose }: SkillPresetPanelProps) {
  const [revisions, setRevisions] = useState<SkillProfileRevision[]>([]);
  const [loading, setLoading] = useState(true);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const generation = useRef(0);

  useEffect(() => {
    const mine = ++generation.current;
    setLoading(true);
    fetchSkillProfileRevisions(detail.id, detail.versionId).then(
      (loaded) => mine === generation.current && setRevisions(loaded.filter((revision) => revision.baseVersionId === detail.versionId)),
      () => mine === generation.current && setRevisions([]),
    ).finally(() => mine === generation.current && setLoading(false));
    return () => {
      generation.current += 1;
    };
  }, [detail.id, detail.versionId, conversationKey]);

  const apply = (revision: SkillProfileRevision | null) => {
    if (revision && (revision.skillId !== detail.id || revision.baseVersionId !== detail.versionId)) {
      setError(panelTexts[lang].presetOtherVersion);
      return;
    }
    onApplied(detailWithRevision(detail, revision));
    onClose();
  };

  const save = (presetId: string | undefined, name: string, prompt: string) => {
    const mine = generation.current;
    const expected = presetId === undefined ? undefined : revisions.find((revision) => revision.presetId === presetId)?.id;
    setSaving(true);
    setError(null);
    saveSkillProfileRevision(detail.id, detail.versionId, prompt, name, presetId, expected).then(
      (saved) => {
        if (mine !== generation.current) return;
        setSaving(false);
        setRevisions((current) => [saved, ...current.filter((revision) => revision.presetId !== saved.presetId)]);
        apply(saved);
      },
      (failure: unknown) => {
        if (mine !== generation.current) return;
        setSaving(false);
        setError(errorText(failure));
      },
    );
  };

  return (
    <SkillPresetEditor
      skill={detail}
      lang={lang}
      saving={saving}
      revisions={revisions}
      revisionsLoading={loading}
      error={error}
      onSave={save}
      onApply={apply}
      onClose={() => {
        if (!saving) onClose();
      }}
    />
  );
}
