// Wrappers of the host's URL and folder opener.
import { invoke } from './hostBridge';
import { openerCommands } from './hostCommandNames';

/** Opens the URL with the system's default handler. */
export async function openExternalUrl(url: string): Promise<void> {
  await invoke(openerCommands.openUrl, { url });
}

/** Shows the item(s) in the system's file manager; one path is sent as a one-element list. */
export function revealInFileManager(paths: string | string[]): Promise<unknown> {
  return invoke(openerCommands.revealItemInDir, { paths: typeof paths === 'string' ? [paths] : paths });
}
