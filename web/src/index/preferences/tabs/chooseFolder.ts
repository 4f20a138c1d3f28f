// The host's folder dialog for one folder: the chosen path, or null when cancelled.
import { openFileDialog } from '../../../design-shell/fileDialogs';

export async function chooseOneFolder(title: string): Promise<string | null> {
  const chosen = await openFileDialog({ title, directory: true, multiple: false });
  const path = Array.isArray(chosen) ? chosen[0] : chosen;
  return typeof path === 'string' && path !== '' ? path : null;
}

/** Several folders; an empty list when cancelled. */
export async function chooseFolders(): Promise<string[]> {
  const chosen = await openFileDialog({ directory: true, multiple: true });
  if (chosen === null) return [];
  return (Array.isArray(chosen) ? chosen : [chosen]).filter((path): path is string => typeof path === 'string');
}
