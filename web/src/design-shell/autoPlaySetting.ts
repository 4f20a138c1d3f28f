// Whether selecting a sound row starts its preview; stored per user, announced to the page.
import { useEffect, useState } from 'react';
import { emitPageEvent, listenPageEvent, pageEvents } from '../desktopShell/pageEvents';
import { readLocalStorage, writeLocalStorage } from '../desktopShell/webStorage';

export const autoPlayStorageKey = 'quillarby.designShell.autoPlay';

/** "false" turns it off; anything else (nothing stored, unreadable storage) leaves it on. */
export function getAutoPlay(): boolean {
  return readLocalStorage(autoPlayStorageKey) !== 'false';
}

/** The value this page last announced; it outranks storage, which may have refused to keep it. */
let announced: boolean | null = null;

export function setAutoPlay(enabled: boolean): void {
  writeLocalStorage(autoPlayStorageKey, enabled ? 'true' : 'false');
  announced = enabled;
  emitPageEvent(pageEvents.autoPlayChanged, { enabled });
}

/**
 * The setting as the page last announced it (else as stored), then followed through the change
 * event, so a switch turned off holds even where storage keeps nothing, also for a view that
 * mounts after the switch.
 */
export function useFollowedAutoPlay(): boolean {
  const [enabled, setEnabled] = useState(() => announced ?? getAutoPlay());
  useEffect(
    () =>
      listenPageEvent(pageEvents.autoPlayChanged, (detail) => {
        if (typeof detail.enabled === 'boolean') setEnabled(detail.enabled);
      }),
    [],
  );
  return enabled;
}
