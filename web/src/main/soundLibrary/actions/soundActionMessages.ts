// The texts the sound actions report.

const files = (count: number): string => (count === 1 ? 'file' : 'files');

export const addedToPlaylistMessage = (added: number, failed: number, name: string): string =>
  failed === 0 ? `Added ${added} audio ${files(added)} to ${name}.` : `Added ${added} to ${name}; ${failed} failed.`;

export const removedFromPlaylistMessage = (removed: number, failed: number): string =>
  failed === 0 ? `Removed ${removed} audio ${files(removed)} from the playlist.` : `Removed ${removed}; ${failed} failed.`;

export const sentToFolderMessage = (sent: number, failed: number): string =>
  failed === 0 ? `Sent ${sent} audio ${files(sent)}.` : `Sent ${sent}; ${failed} failed.`;

export const nothingSentMessage = (failed: number): string => `No audio files were sent; ${failed} failed to render.`;

export const draggingMessage = (count: number): string => `Dragging ${count} audio ${files(count)}`;

/** The error's own message when it has one, else the fallback. */
export function errorText(error: unknown, fallback: string): string {
  if (typeof error === 'string' && error.trim()) return error;
  if (error instanceof Error && error.message.trim()) return error.message;
  if (typeof error === 'object' && error !== null && typeof (error as { message?: unknown }).message === 'string' && (error as { message: string }).message.trim()) {
    return (error as { message: string }).message;
  }
  return fallback;
}
