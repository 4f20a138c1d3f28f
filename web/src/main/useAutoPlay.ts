// The app menu's Auto Play switch: the stored setting, stored and announced on every change.
import { useCallback, useEffect, useState } from 'react';
import { getAutoPlay, setAutoPlay } from '../design-shell';

export function useAutoPlay(): { autoPlay: boolean; toggleAutoPlay: () => void } {
  const [autoPlay, setAutoPlayState] = useState(getAutoPlay);
  useEffect(() => setAutoPlay(autoPlay), [autoPlay]);
  const toggleAutoPlay = useCallback(() => setAutoPlayState((current) => !current), []);
  return { autoPlay, toggleAutoPlay };
}
