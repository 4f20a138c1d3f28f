import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ContextMenu } from './ContextMenu';

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('ContextMenu', () => {
  function withMenuSize(width: number, height: number) {
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockReturnValue({ width, height, x: 0, y: 0, top: 0, left: 0, right: width, bottom: height, toJSON: () => ({}) });
    vi.spyOn(window, 'innerWidth', 'get').mockReturnValue(1000);
    vi.spyOn(window, 'innerHeight', 'get').mockReturnValue(600);
  }
  const placed = () => {
    const menu = screen.getByRole('menu');
    return [menu.style.left, menu.style.top];
  };

  it.each([
    ['inside the window', 200, 100, 300, 200, ['300px', '200px']],
    ['50 px from the right edge', 200, 100, 950, 100, ['792px', '100px']],
    ['near the top-left corner', 200, 100, 2, -10, ['8px', '8px']],
    ['taller than the window', 200, 900, 300, 300, ['300px', '8px']],
    ['larger than the window both ways', 1200, 900, 500, 500, ['8px', '8px']],
  ] as const)('a menu %s', (_name, width, height, x, y, expected) => {
    withMenuSize(width, height);
    render(
      <ContextMenu className="ds-ctx-menu" x={x} y={y}>
        item
      </ContextMenu>,
    );
    expect(placed()).toEqual(expected);
    expect(screen.getByRole('menu').className).toBe('ds-ctx-menu');
  });

  it('measures again when the point changes, not when the window resizes', () => {
    withMenuSize(200, 100);
    const { rerender } = render(<ContextMenu x={950} y={10}>item</ContextMenu>);
    expect(placed()).toEqual(['792px', '10px']);
    vi.spyOn(window, 'innerWidth', 'get').mockReturnValue(500);
    window.dispatchEvent(new Event('resize'));
    expect(placed()).toEqual(['792px', '10px']);
    rerender(<ContextMenu x={400} y={20}>item</ContextMenu>);
    expect(placed()).toEqual(['292px', '20px']);
  });
});
