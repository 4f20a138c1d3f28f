// Send to folder: pick a folder, render the sounds when a variant is asked for, then copy the files.
import type { CopyFilesResult } from '../../../desktopShell/hostFileCommands';
import { errorText, nothingSentMessage, sentToFolderMessage } from './soundActionMessages';

export interface SendRow {
  id: string;
  path: string;
}

export interface SendToFolderDeps {
  chooseFolder: () => Promise<string | string[] | null>;
  /** Set when mono, reverse or a channel subset applies: the rendered clip's path. */
  render: ((assetId: number) => Promise<string>) | null;
  copy: (destination: string, paths: string[]) => Promise<CopyFilesResult>;
}

/** The toast text, or null when no folder was chosen. */
export async function sendSoundsToFolder(rows: readonly SendRow[], deps: SendToFolderDeps): Promise<string | null> {
  try {
    const chosen = await deps.chooseFolder();
    const destination = Array.isArray(chosen) ? chosen[0] : chosen;
    if (!destination) return null;
    const paths: string[] = [];
    let renderFailures = 0;
    for (const row of rows) {
      if (!deps.render) {
        if (row.path) paths.push(row.path);
        continue;
      }
      try {
        const path = await deps.render(Number(row.id));
        if (path) paths.push(path);
        else renderFailures += 1;
      } catch {
        renderFailures += 1;
      }
    }
    if (paths.length === 0) return nothingSentMessage(renderFailures);
    const result = await deps.copy(destination, paths);
    const failures = renderFailures + (result.failures?.length ?? 0);
    return sentToFolderMessage(result.copied?.length ?? 0, failures);
  } catch (error) {
    return errorText(error, 'Could not send the selected audio files.');
  }
}
