// The skill side of a chat pane: the catalogue, the detail of the bound skill (loaded again when the
// binding or the catalogue changes, checked against the binding), choosing and clearing a skill,
// and the lock toggle. Answers for an older request or another conversation are ignored.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { Lang } from '../../../desktopShell/LanguageProvider';
import type { SkillCatalogEntry, SkillDetail } from '../chatTypes';
import { skillBindingKey, type SkillBinding } from '../parts/skills/skillBinding';
import { useSkillBinding } from '../parts/skills/useSkillBinding';
import { fetchSkills, fetchSkillVersion } from '../skillsApi';
import { panelTexts } from './panelTexts';
import { errorText, isMigrationError, skillStatus, type CatalogueState, type LoadedSkill, type SkillStatus } from './skillState';

export interface SkillChoice extends SkillStatus {
  binding: SkillBinding | null;
  catalogue: SkillCatalogEntry[];
  catalogueState: CatalogueState;
  loading: boolean;
  loadError: string | null;
  reloadCatalogue: () => void;
  choose: (skill: SkillCatalogEntry) => Promise<void>;
  clear: () => void;
  toggleLock: () => void;
  consumeOneShot: (binding: SkillBinding, conversationKey?: string) => void;
  /** Replaces the loaded detail (an applied preset) and, when bound to it, the binding's revision. */
  applyDetail: (detail: SkillDetail) => void;
}

export function useSkillChoice(paneId: string, conversationKey: string, lang: Lang, toast: (message: string) => void): SkillChoice {
  const { binding, setBinding, consumeOneShot } = useSkillBinding(paneId, conversationKey);
  const [catalogue, setCatalogue] = useState<{ entries: SkillCatalogEntry[]; state: CatalogueState; revision: number }>({ entries: [], state: 'loading', revision: 0 });
  const [loaded, setLoaded] = useState<LoadedSkill | null>(null);
  const [loading, setLoading] = useState(false);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [migration, setMigration] = useState(false);
  const request = useRef(0);
  const loadedFor = useRef<string | null>(null);
  const texts = useRef(panelTexts[lang]);
  texts.current = panelTexts[lang];

  const reloadCatalogue = useCallback(() => {
    void fetchSkills().then(
      (entries) => setCatalogue((current) => ({ entries, state: 'ready', revision: current.revision + 1 })),
      () => setCatalogue((current) => ({ ...current, state: current.state === 'ready' ? 'ready' : 'unavailable', revision: current.revision + 1 })),
    );
  }, []);
  useEffect(reloadCatalogue, [reloadCatalogue]);

  // Another conversation: pending loads are forgotten and the error state starts afresh.
  useEffect(() => {
    request.current += 1;
    loadedFor.current = null;
    setLoading(false);
    setLoadError(null);
    setMigration(false);
  }, [conversationKey]);

  useEffect(() => {
    if (loading) return;
    if (!binding || catalogue.state === 'unavailable') {
      setLoaded(null);
      setLoadError(null);
      setMigration(false);
      return;
    }
    if (catalogue.state === 'loading') return;
    const key = skillBindingKey(binding);
    const exactInCatalogue = catalogue.entries.some((skill) => skill.id === binding.skillId && skill.versionId === binding.versionId);
    if (loaded?.key === key && exactInCatalogue) return;
    const attempt = `${key}@${catalogue.revision}`;
    if (loadedFor.current === attempt) return;
    loadedFor.current = attempt;
    const mine = ++request.current;
    setLoading(true);
    fetchSkillVersion(binding.skillId, binding.versionId, binding.profileRevisionId).then(
      (detail) => {
        if (mine !== request.current) return;
        setLoading(false);
        if (detail.id !== binding.skillId || detail.versionId !== binding.versionId || (detail.profileRevisionId ?? null) !== binding.profileRevisionId) {
          setLoaded(null);
          setLoadError(texts.current.skillMismatchLocked);
          setMigration(false);
          return;
        }
        setLoaded({ detail, key });
        setLoadError(null);
        setMigration(false);
      },
      (error: unknown) => {
        if (mine !== request.current) return;
        setLoading(false);
        setLoaded(null);
        setLoadError(errorText(error));
        setMigration(isMigrationError(error));
      },
    );
  }, [binding, catalogue, loaded, loading]);

  const choose = useCallback(
    async (skill: SkillCatalogEntry) => {
      const mine = ++request.current;
      setLoading(true);
      try {
        const detail = await fetchSkillVersion(skill.id, skill.versionId, null);
        if (mine !== request.current) return;
        if (detail.id !== skill.id || detail.versionId !== skill.versionId) {
          toast(texts.current.skillMismatchChosen);
          return;
        }
        const next: SkillBinding = { skillId: skill.id, versionId: skill.versionId, profileRevisionId: detail.profileRevisionId ?? null, mode: 'oneShot' };
        setBinding((current) => ({ ...next, mode: current?.mode ?? 'oneShot' }));
        setLoaded({ detail, key: skillBindingKey(next) });
        setLoadError(null);
        setMigration(false);
      } catch (error) {
        if (mine === request.current) toast(errorText(error));
      } finally {
        if (mine === request.current) setLoading(false);
      }
    },
    [setBinding, toast],
  );

  const clear = useCallback(() => {
    request.current += 1;
    setBinding(null);
    setLoaded(null);
    setLoadError(null);
    setMigration(false);
    setLoading(false);
  }, [setBinding]);

  const toggleLock = useCallback(() => setBinding((current) => (current ? { ...current, mode: current.mode === 'locked' ? 'oneShot' : 'locked' } : null)), [setBinding]);

  const applyDetail = useCallback(
    (detail: SkillDetail) => {
      setBinding((current) => {
        if (!current || current.skillId !== detail.id || current.versionId !== detail.versionId) return current;
        const next = { ...current, profileRevisionId: detail.profileRevisionId ?? null };
        setLoaded({ detail, key: skillBindingKey(next) });
        return next;
      });
    },
    [setBinding],
  );

  const status = skillStatus(binding, catalogue.entries, catalogue.state, loaded, loadError, migration);
  return {
    ...status,
    binding,
    catalogue: catalogue.entries,
    catalogueState: catalogue.state,
    loading,
    loadError,
    reloadCatalogue,
    choose,
    clear,
    toggleLock,
    consumeOneShot,
    applyDetail,
  };
}
