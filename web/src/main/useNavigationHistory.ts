// The page's Back / Forward history: every recorded navigation entry is kept, and walking applies
// the entries' recorded values back (or forward) through their scopes.
import { useCallback, useEffect, useRef, useState } from 'react';
import {
  emptyNavigationHistory,
  navigationEntryFromPayload,
  pushNavigationEntry,
  walkNavigationHistory,
  type NavigationHistory,
} from '../design-shell';
import { listenPageEvent, pageEvents } from '../desktopShell';

export interface NavigationHistoryControls {
  canGoBack: boolean;
  canGoForward: boolean;
  goBack: () => void;
  goForward: () => void;
}

export function useNavigationHistory(): NavigationHistoryControls {
  const [history, setHistoryState] = useState<NavigationHistory>(emptyNavigationHistory);
  // The history as last set: a walk reads and replaces it at once, before the next render.
  const historyRef = useRef(history);

  const setHistory = useCallback((next: NavigationHistory) => {
    historyRef.current = next;
    setHistoryState(next);
  }, []);

  const goBack = useCallback(() => setHistory(walkNavigationHistory(historyRef.current, 'back')), [setHistory]);
  const goForward = useCallback(() => setHistory(walkNavigationHistory(historyRef.current, 'forward')), [setHistory]);

  useEffect(() => {
    const stops = [
      listenPageEvent(pageEvents.globalNavigation, (payload) => {
        const entry = navigationEntryFromPayload(payload);
        if (entry) setHistory(pushNavigationEntry(historyRef.current, entry));
      }),
      listenPageEvent(pageEvents.navigateBack, goBack),
    ];
    return () => stops.forEach((stop) => stop());
  }, [goBack, setHistory]);

  return { canGoBack: history.back.length > 0, canGoForward: history.forward.length > 0, goBack, goForward };
}
