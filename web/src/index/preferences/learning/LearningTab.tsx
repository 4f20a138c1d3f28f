// The panel's learning tab: the tab itself once the learning data is there, otherwise its loading
// or failure line with Retry.
import { useQueryClient } from '@tanstack/react-query';
import { useMemo } from 'react';
import type { PersonalizationState } from '../../../design-shell/chat/personalizationApi';
import { isDesktopHost, useLang } from '../../../desktopShell';
import { PrefSection } from '../controls/PrefSection';
import type { LearningLoad } from '../usePreferencesPanelState';
import { buildLearningImporter, exportLearning, resetLearning, type LearningPanelContext } from './learningPanelActions';
import { LearningSettings } from './LearningSettings';

export interface LearningTabProps {
  learning: PersonalizationState | null;
  load: LearningLoad;
  reload: () => void;
  replaceLearning: (data: PersonalizationState) => void;
  enabled: boolean;
  setEnabled: (enabled: boolean) => void;
}

const texts = {
  title: { en: 'Sound learning', zh: '声音学习' },
  loading: { en: 'Loading…', zh: '正在读取…' },
  unavailable: { en: 'Learning data is unavailable.', zh: '暂时无法读取学习数据。' },
  retry: { en: 'Retry', zh: '重试' },
} as const;

export function LearningTab({ learning, load, reload, replaceLearning, enabled, setEnabled }: LearningTabProps) {
  const { lang } = useLang();
  const queryClient = useQueryClient();
  const context = useMemo<LearningPanelContext>(() => ({ desktop: isDesktopHost(), lang, queryClient, replaceLearning }), [lang, queryClient, replaceLearning]);
  const importer = useMemo(() => buildLearningImporter(context), [context]);

  if (!learning) {
    return (
      <PrefSection title={texts.title[lang]}>
        {load === 'failed' ? (
          <>
            <p className="pref-status muted">{texts.unavailable[lang]}</p>
            <button type="button" className="pref-button" onClick={reload}>
              {texts.retry[lang]}
            </button>
          </>
        ) : (
          <p className="pref-status muted">{texts.loading[lang]}</p>
        )}
      </PrefSection>
    );
  }
  return (
    <LearningSettings
      className="pref-section"
      settings={{ ...learning.settings, enabled, paused: !enabled }}
      stats={learning.stats}
      lang={lang}
      onToggle={setEnabled}
      onReset={() => resetLearning(context)}
      onExport={() => exportLearning(context)}
      importer={importer}
    />
  );
}
