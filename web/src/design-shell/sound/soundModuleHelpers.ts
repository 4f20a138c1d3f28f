// Small helpers the sound-library modules share: whether the sound library is the module on
// screen, and an error's text with a fallback.

/** True when the module cache shows the sound library. */
export function isSoundLibraryActive(root: ParentNode = document): boolean {
  return root.querySelector('.ds-module-cache')?.getAttribute('data-active-module') === 'sound_library';
}

/** The error's message when it is an error with a non-empty message, else the fallback. */
export function errorMessageOr(error: unknown, fallback: string): string {
  return error instanceof Error && error.message !== '' ? error.message : fallback;
}
