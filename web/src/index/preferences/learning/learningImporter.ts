// What the panel gives the learning tab for imports.
import type { PersonalizationImportJob } from '../../../design-shell/chat/personalizationApi';

export interface LearningImporter {
  /** Only in the desktop host: the chosen file's path, or null when cancelled. */
  pickPath?: () => Promise<string | null>;
  startFromPath: (path: string) => Promise<PersonalizationImportJob>;
  startFromFile: (file: File) => Promise<PersonalizationImportJob>;
  poll: (jobId: string) => Promise<PersonalizationImportJob>;
  commit: (jobId: string) => Promise<void>;
  cancel: (jobId: string) => Promise<void>;
}
