// What a drop or a sidebar request names for import, and how the import windows name it.
import { formatCompactCount } from '../../../design-shell/formatCompactCount';
import { distinctDragPaths } from '../../../design-shell/transfer/nativeDragOut';
import { lastPathName } from './importJobView';

/** Trimmed, non-empty paths, each once (a folder dropped twice is imported once). */
export function cleanImportPaths(paths: unknown): string[] {
  if (!Array.isArray(paths)) return [];
  return distinctDragPaths(paths.filter((path): path is string => typeof path === 'string'));
}

/** One path's last name, or the compact count and " files" for several. */
export function importTarget(paths: readonly string[]): string {
  const [only] = paths;
  if (paths.length === 1 && only !== undefined) return lastPathName(only);
  return `${formatCompactCount(paths.length)} files`;
}
