// Test-only page: runs the learning tab's export and file import as a plain browser would (a
// download, a chosen file), against the sidecar the host shim names, as `window.learningExportProbe`.
import { QueryClient } from '@tanstack/react-query';
import type { PersonalizationImportJob } from '../../src/design-shell/chat/personalizationApi';
import { buildLearningImporter, exportLearning, type LearningPanelContext } from '../../src/index/preferences/learning/learningPanelActions';

declare global {
  interface Window {
    learningExportProbe?: {
      download: () => Promise<void>;
      importFile: (text: string, name: string) => Promise<PersonalizationImportJob>;
      poll: (jobId: string) => Promise<PersonalizationImportJob>;
    };
  }
}

const browserContext: LearningPanelContext = { desktop: false, lang: 'en', queryClient: new QueryClient(), replaceLearning: () => {} };
const importer = buildLearningImporter(browserContext);

window.learningExportProbe = {
  download: () => exportLearning(browserContext),
  importFile: (text, name) => importer.startFromFile(new File([text], name, { type: 'application/octet-stream' })),
  poll: (jobId) => importer.poll(jobId),
};
