import { act, cleanup, render } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { navigateTo } from './navigation';
import { useNavigationScope } from './useNavigationScope';

afterEach(cleanup);

/** Navigates the test scope as the UI would, inside act; true when the step was taken. */
function goTo(count: number): boolean {
  let done = false;
  act(() => {
    done = navigateTo(`to ${count}`, [{ scope: 'test.counter', to: { count } }]);
  });
  return done;
}

let latest: (() => { count: number }) | undefined;

function Counter({ limit }: { limit: number }) {
  const [count, setCount] = useState(0);
  latest = useNavigationScope(
    'test.counter',
    { count },
    (value) => setCount((value as { count: number }).count),
    (value) => (value as { count: number }).count <= limit,
  );
  return <output>{count}</output>;
}

describe('useNavigationScope', () => {
  it('reports the rendered value, applies accepted values with the latest callbacks and unregisters at unmount', () => {
    const { container, rerender, unmount } = render(<Counter limit={5} />);
    expect(goTo(3)).toBe(true);
    expect(container.textContent).toBe('3');
    expect(latest?.()).toEqual({ count: 3 });
    expect(goTo(9)).toBe(false);

    rerender(<Counter limit={10} />);
    expect(goTo(9)).toBe(true);
    expect(container.textContent).toBe('9');

    unmount();
    expect(goTo(1)).toBe(false);
  });
});
