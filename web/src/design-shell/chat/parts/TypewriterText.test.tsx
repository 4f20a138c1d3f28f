import { act, cleanup, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { TypewriterText } from './TypewriterText';

type Listener = () => void;

/** A reduced-motion media query whose answer the test turns. */
function stubReducedMotion(initially: boolean) {
  let matches = initially;
  const listeners = new Set<Listener>();
  vi.stubGlobal('matchMedia', (query: string) => ({
    get matches() {
      return query === '(prefers-reduced-motion: reduce)' && matches;
    },
    media: query,
    addEventListener: (_type: string, listener: Listener) => listeners.add(listener),
    removeEventListener: (_type: string, listener: Listener) => listeners.delete(listener),
  }));
  return {
    set(value: boolean) {
      matches = value;
      act(() => listeners.forEach((listener) => listener()));
    },
  };
}

const typed = (container: HTMLElement) => container.querySelector('[aria-hidden="true"]')?.textContent ?? '';

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('TypewriterText', () => {
  it.each([
    ['10 characters grow by 1', 'abcdefghij', 1],
    ['100 characters grow by 5', 'x'.repeat(100), 5],
    ['41 characters grow by 3', 'y'.repeat(41), 3],
  ])('%s every 24 ms until complete', (_what, text, step) => {
    stubReducedMotion(false);
    const { container } = render(<TypewriterText text={text} animate />);
    expect(typed(container)).toBe('');
    const lengths: number[] = [];
    for (let i = 0; i < 25; i += 1) {
      act(() => vi.advanceTimersByTime(24));
      lengths.push(typed(container).length);
    }
    const expected = lengths.map((_, i) => Math.min(text.length, (i + 1) * step));
    expect(lengths).toEqual(expected);
    expect(typed(container)).toBe(text);
    expect(lengths.indexOf(text.length)).toBeLessThan(20);
  });

  it('does not step before 24 ms', () => {
    stubReducedMotion(false);
    const { container } = render(<TypewriterText text="hello" animate />);
    act(() => vi.advanceTimersByTime(23));
    expect(typed(container)).toBe('');
    act(() => vi.advanceTimersByTime(1));
    expect(typed(container)).toBe('h');
  });

  it('splits characters, not UTF-16 units', () => {
    stubReducedMotion(false);
    const { container } = render(<TypewriterText text="🔊🔉🔈" animate />);
    act(() => vi.advanceTimersByTime(24));
    expect(typed(container)).toBe('🔊');
  });

  it('uses the step time it is given', () => {
    stubReducedMotion(false);
    const { container } = render(<TypewriterText text="abc" animate stepMs={5} />);
    act(() => vi.advanceTimersByTime(10));
    expect(typed(container)).toBe('ab');
  });

  it.each([
    ['animate is false', false, false],
    ['the user prefers reduced motion', true, true],
  ])('shows the whole text at once when %s', (_what, animate, reduced) => {
    stubReducedMotion(reduced);
    const { container } = render(<TypewriterText text="all at once" animate={animate} />);
    expect(typed(container)).toBe('all at once');
  });

  it('shows the whole text when reduced motion turns on while typing, and labels it whole throughout', () => {
    const motion = stubReducedMotion(false);
    const { container } = render(<TypewriterText text={'z'.repeat(40)} animate />);
    act(() => vi.advanceTimersByTime(48));
    expect(typed(container)).toHaveLength(4);
    expect(container.firstElementChild?.getAttribute('aria-label')).toBe('z'.repeat(40));
    motion.set(true);
    expect(typed(container)).toHaveLength(40);
  });

  it('goes on from where it was when a streamed text grows', () => {
    stubReducedMotion(false);
    const { container, rerender } = render(<TypewriterText text="abcd" animate />);
    act(() => vi.advanceTimersByTime(48));
    expect(typed(container)).toBe('ab');
    rerender(<TypewriterText text="abcdefgh" animate />);
    expect(typed(container)).toBe('ab');
    act(() => vi.advanceTimersByTime(24));
    expect(typed(container)).toBe('abc');
  });
});
