// Test-only page: runs the learning tab's export as a plain browser would (a download), against
// the sidecar the host shim names, as `window.learningExportProbe`.
import { QueryClient } from '@tanstack/react-query';
import { exportLearning } from '../../src/index/preferences/learning/learningPanelActions';

declare global {
  interface Window {
    learningExportProbe?: { download: () => Promise<void> };
  }
}

window.learningExportProbe = {
  download: () => exportLearning({ desktop: false, lang: 'en', queryClient: new QueryClient(), replaceLearning: () => {} }),
};
