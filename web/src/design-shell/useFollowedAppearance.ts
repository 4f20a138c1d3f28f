// The appearance of a window that follows the main window's: the stored appearance, read again on
// every storage event, with the theme the main window announces on the broadcast channel.
import { useEffect, useState } from 'react';
import { listenThemeBroadcast, readAppearance, type Appearance } from './appearance';

export function useFollowedAppearance(): Appearance {
  const [appearance, setAppearance] = useState<Appearance>(readAppearance);

  useEffect(() => {
    const onStorage = () => setAppearance(readAppearance());
    window.addEventListener('storage', onStorage);
    const stopBroadcast = listenThemeBroadcast((theme) => setAppearance((current) => ({ ...current, theme })));
    return () => {
      window.removeEventListener('storage', onStorage);
      stopBroadcast();
    };
  }, []);

  return appearance;
}
