// The tray window's two host events. True once both subscriptions are in place; a failed
// subscription leaves it false, so the page never reports ready and the menu never opens.
import { useEffect, useRef, useState } from 'react';
import { listenCurrentWindow } from '../desktopShell';

export const trayMenuOpenEvent = 'tray-menu-open';
export const trayMenuCloseEvent = 'tray-menu-close';

export function useTrayMenuEvents(onOpen: () => void, onClose: () => void): boolean {
  const [listenersReady, setListenersReady] = useState(false);
  const handlers = useRef({ onOpen, onClose });
  handlers.current = { onOpen, onClose };

  useEffect(() => {
    let active = true;
    const stops: Array<() => void> = [];
    const subscribe = (event: string, handler: () => void) =>
      listenCurrentWindow(event, handler).then((stop) => {
        if (active) stops.push(stop);
        else stop();
      });
    Promise.all([
      subscribe(trayMenuOpenEvent, () => handlers.current.onOpen()),
      subscribe(trayMenuCloseEvent, () => handlers.current.onClose()),
    ]).then(
      () => {
        if (active) setListenersReady(true);
      },
      () => undefined,
    );
    return () => {
      active = false;
      stops.splice(0).forEach((stop) => stop());
    };
  }, []);

  return listenersReady;
}
