// Whether a sound's picture is known to exist, learnt from earlier requests.
import { useSyncExternalStore } from 'react';
import { artworkAvailability } from './soundImageCache';

export function useArtworkAvailability(assetId: number): boolean | undefined {
  return useSyncExternalStore(
    (notify) => (assetId > 0 ? artworkAvailability.subscribe(assetId, notify) : () => undefined),
    () => (assetId > 0 ? artworkAvailability.get(assetId) : undefined),
  );
}
