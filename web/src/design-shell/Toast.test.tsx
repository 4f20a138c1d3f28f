import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { Toast } from './Toast';

afterEach(cleanup);

describe('Toast', () => {
  it.each([
    [undefined, 'success'],
    ['warning', 'warning'],
    ['error', 'error'],
    ['info', 'info'],
    ['mystery', 'info'],
  ])('a toast of kind %s shows the %s glyph', (kind, glyph) => {
    render(<Toast kind={kind}>Saved</Toast>);
    const toast = screen.getByRole('status');
    expect(toast.dataset.kind).toBe(kind ?? 'success');
    expect(toast.querySelector('svg')?.dataset.glyph).toBe(glyph);
    expect(toast.textContent).toBe('Saved');
  });
});
