// The host's file dialogs. Both freeze the caller's options object before sending it.
import { dialogCommands, invoke } from '../desktopShell';

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
  /** Several paths may be chosen; the result is then a list. */
  multiple?: boolean;
  /** Folders instead of files. */
  directory?: boolean;
}

export interface SaveDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
}

/** Null when cancelled; one path, or a list when the options ask for several. */
export function openFileDialog(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return invoke<string | string[] | null>(dialogCommands.open, { options: Object.freeze(options) });
}

/** The chosen path, or null when cancelled. */
export function saveFileDialog(options: SaveDialogOptions = {}): Promise<string | null> {
  return invoke<string | null>(dialogCommands.save, { options: Object.freeze(options) });
}
