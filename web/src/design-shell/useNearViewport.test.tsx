import { act, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useLazyVisible, useNearViewport } from './useNearViewport';

type Watched = { callback: IntersectionObserverCallback; targets: Element[] };
let observers: Watched[] = [];

beforeEach(() => {
  observers = [];
  vi.stubGlobal(
    'IntersectionObserver',
    class {
      readonly watched: Watched;
      constructor(callback: IntersectionObserverCallback) {
        this.watched = { callback, targets: [] };
        observers.push(this.watched);
      }
      observe(target: Element) {
        this.watched.targets.push(target);
      }
      unobserve(target: Element) {
        this.watched.targets = this.watched.targets.filter((watched) => watched !== target);
      }
      disconnect() {
        this.watched.targets = [];
      }
    },
  );
});
afterEach(() => vi.unstubAllGlobals());

/** One observer callback that reports, for every watched element, the given states in turn. */
const deliver = (...states: boolean[]) =>
  act(() => {
    for (const { callback, targets } of observers) {
      if (targets.length === 0) continue;
      callback(
        targets.flatMap((target) => states.map((isIntersecting) => ({ target, isIntersecting }) as IntersectionObserverEntry)),
        {} as IntersectionObserver,
      );
    }
  });

function Probe({ hook, withElement }: { hook: typeof useNearViewport; withElement: boolean }) {
  const element = withElement ? document.body : null;
  return <span data-testid="near">{String(hook(element))}</span>;
}
const near = () => screen.getByTestId('near').textContent;

describe('useNearViewport and useLazyVisible', () => {
  it.each([
    ['useLazyVisible', 'true', useLazyVisible],
    ['useNearViewport', 'false', useNearViewport],
  ])('%s without an element is %s', (_name, expected, hook) => {
    render(<Probe hook={hook} withElement={false} />);
    expect(near()).toBe(expected);
  });

  it('turns true by an element\'s latest entry, not by one that came and went in the same callback', () => {
    render(<Probe hook={useLazyVisible} withElement />);
    expect(near()).toBe('false');
    deliver(true, false);
    expect(near()).toBe('false');
    deliver(false, true);
    expect(near()).toBe('true');
  });
});
