import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { showToast, useToastMessage } from './useToastMessage';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('toast', () => {
  function ToastProbe() {
    return <p>{useToastMessage() ?? 'none'}</p>;
  }

  it('a second message replaces the first and shows 2400 ms from its own arrival', () => {
    vi.useFakeTimers();
    render(<ToastProbe />);
    act(() => showToast('first'));
    act(() => vi.advanceTimersByTime(2000));
    act(() => showToast('second'));
    act(() => vi.advanceTimersByTime(2399));
    expect(screen.getByText('second')).toBeDefined();
    act(() => vi.advanceTimersByTime(1));
    expect(screen.getByText('none')).toBeDefined();
    act(() => showToast(''));
    expect(screen.getByText('none')).toBeDefined();
  });
});
