// A part of the UI as a navigation scope: registered while the component is mounted, reporting the
// value of its latest render and putting recorded values back.
import { useCallback, useEffect, useRef } from 'react';
import { registerNavigationScope, type NavigationValue } from './navigation';

/**
 * Registers `scope` for the component's lifetime. The scope reports `value` as last rendered and
 * restores a recorded value through `apply`, when `canApply` (absent: always) accepts it. Returns
 * a reader of the value as last rendered, from which a change is recorded.
 */
export function useNavigationScope<Value extends NavigationValue>(
  scope: string,
  value: Value,
  apply: (value: NavigationValue) => void,
  canApply?: (value: NavigationValue) => boolean,
): () => Value {
  const latest = useRef({ value, apply, canApply });
  latest.current = { value, apply, canApply };

  useEffect(
    () =>
      registerNavigationScope(scope, {
        capture: () => latest.current.value,
        apply: (next) => latest.current.apply(next),
        canApply: (next) => latest.current.canApply?.(next) ?? true,
      }),
    [scope],
  );

  return useCallback(() => latest.current.value, []);
}
