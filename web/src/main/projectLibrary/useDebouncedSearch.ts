// The search field's text and the query text it becomes: 280 ms after the last keystroke, or at
// once when only white space is left.
import { useCallback, useEffect, useRef, useState } from 'react';

export const searchDebounceMs = 280;

export function useDebouncedSearch(initial = '') {
  const [text, setTextState] = useState(initial);
  const [query, setQuery] = useState(initial.trim());
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const cancel = () => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  };

  const setText = useCallback((next: string) => {
    setTextState(next);
    cancel();
    const trimmed = next.trim();
    if (trimmed === '') {
      setQuery('');
      return;
    }
    timer.current = setTimeout(() => {
      timer.current = null;
      setQuery(trimmed);
    }, searchDebounceMs);
  }, []);

  /** Sets text and query at once (navigation replay). */
  const setBoth = useCallback((next: string) => {
    cancel();
    setTextState(next);
    setQuery(next.trim());
  }, []);

  useEffect(() => cancel, []);
  return { text, query, setText, setBoth };
}
