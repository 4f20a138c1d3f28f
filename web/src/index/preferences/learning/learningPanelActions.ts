// The panel's side of the learning tab: export (host save dialog or browser download) and the
// importer over the learning-data client.
import type { QueryClient } from '@tanstack/react-query';
import {
  cancelPersonalizationImport,
  commitPersonalizationImport,
  exportPersonalization,
  fetchPersonalizationImport,
  importPersonalizationFile,
  importPersonalizationFromPath,
  resetPersonalization,
  type PersonalizationState,
} from '../../../design-shell/chat/personalizationApi';
import { openFileDialog, saveFileDialog } from '../../../design-shell/fileDialogs';
import { writeTextFile } from '../../../desktopShell/hostFileCommands';
import type { LearningImporter } from './learningImporter';
import { exportFileName } from './learningMetrics';

const soundSearchQueryKey = ['sound-library', 'search'] as const;
const filterName = { en: 'Quillarby sound learning', zh: 'Quillarby 声音学习数据' } as const;

export interface LearningPanelContext {
  desktop: boolean;
  lang: 'en' | 'zh';
  queryClient: QueryClient;
  replaceLearning: (data: PersonalizationState) => void;
  now?: () => Date;
}

const markSoundSearchStale = (queryClient: QueryClient) => void queryClient.invalidateQueries({ queryKey: soundSearchQueryKey, refetchType: 'none' });

/** Downloads text as a file in a plain browser, through an object URL released right after. */
export function downloadText(text: string, name: string): void {
  const url = URL.createObjectURL(new Blob([text], { type: 'application/json;charset=utf-8' }));
  try {
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.style.display = 'none';
    document.body.append(link);
    link.click();
    link.remove();
  } finally {
    URL.revokeObjectURL(url);
  }
}

export async function exportLearning({ desktop, lang, now = () => new Date() }: LearningPanelContext): Promise<void> {
  const text = await exportPersonalization();
  const name = exportFileName(now());
  if (!desktop) {
    downloadText(text, name);
    return;
  }
  const path = await saveFileDialog({ defaultPath: name, filters: [{ name: filterName[lang], extensions: ['qblearn'] }] });
  if (path !== null) await writeTextFile(path, text);
}

export async function resetLearning({ queryClient, replaceLearning }: LearningPanelContext): Promise<void> {
  replaceLearning(await resetPersonalization());
  markSoundSearchStale(queryClient);
}

export function buildLearningImporter({ desktop, lang, queryClient, replaceLearning }: LearningPanelContext): LearningImporter {
  const importer: LearningImporter = {
    startFromPath: importPersonalizationFromPath,
    startFromFile: (file) => importPersonalizationFile(file, file.name),
    poll: fetchPersonalizationImport,
    commit: async (jobId) => {
      const answer = await commitPersonalizationImport(jobId);
      replaceLearning(answer.personalization);
      markSoundSearchStale(queryClient);
    },
    cancel: async (jobId) => {
      await cancelPersonalizationImport(jobId);
    },
  };
  if (desktop) {
    importer.pickPath = async () => {
      const chosen = await openFileDialog({ multiple: false, directory: false, filters: [{ name: filterName[lang], extensions: ['qblearn', 'json', 'gz'] }] });
      const path = Array.isArray(chosen) ? chosen[0] : chosen;
      return typeof path === 'string' && path !== '' ? path : null;
    };
  }
  return importer;
}
