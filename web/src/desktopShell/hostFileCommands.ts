// Wrappers of the host's file commands. The command's plain error text passes through unchanged.
import { invoke } from './hostBridge';

/** Creates or empties the file and writes `contents` as UTF-8. */
export const writeTextFile = (path: string, contents: string): Promise<null> =>
  invoke<null>('write_text_file', { path, contents });

export interface CopyFilesResult {
  /** Full path of every copy made, in source order. */
  copied: string[];
  failures: Array<{ path: string; error: string }>;
}

/** Copies the files into `destination`, never overwriting (collision-free names). */
export const copyFilesToDirectory = (destination: string, paths: string[]): Promise<CopyFilesResult> =>
  invoke<CopyFilesResult>('copy_files_to_directory', { destination, paths });
