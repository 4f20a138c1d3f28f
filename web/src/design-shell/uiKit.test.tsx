import { QueryClientProvider, useMutation, useQuery } from '@tanstack/react-query';
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ContextMenu } from './ContextMenu';
import { createQueryClient } from './createQueryClient';
import { formatCompactCount } from './formatCompactCount';
import { Icon } from './Icon';
import { IconButton } from './IconButton';
import { showErrorToast } from './showErrorToast';
import { SuppressNativeContextMenu } from './SuppressNativeContextMenu';
import { Toast } from './Toast';

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('formatCompactCount', () => {
  it.each<[unknown, string]>([
    [-5, '0'],
    ['abc', '0'],
    [null, '0'],
    [undefined, '0'],
    [NaN, '0'],
    [Infinity, '0'],
    [0.5, '1'],
    [999, '999'],
    [999.6, '1k'],
    [1000, '1k'],
    [1049, '1k'],
    [1050, '1.1k'],
    [1234, '1.2k'],
    [12345, '12.3k'],
    [99950, '100k'],
    [999_999, '1m'],
    [1_250_000, '1.3m'],
    [2_500_000_000, '2.5b'],
    [10 ** 15, '1000t'],
    ['1500', '1.5k'],
  ])('%j → %s', (value, expected) => {
    expect(formatCompactCount(value)).toBe(expected);
  });
});

function collectToasts() {
  const messages: unknown[] = [];
  const listener = (event: Event) => messages.push((event as CustomEvent<{ message: unknown }>).detail.message);
  window.addEventListener('quillarby:toast', listener);
  return { messages, stop: () => window.removeEventListener('quillarby:toast', listener) };
}

describe('showErrorToast', () => {
  it.each<[string, unknown, string]>([
    ['an error', new TypeError('bad input'), 'bad input'],
    ['a text', 'plain text', 'plain text'],
    ['a number', 42, '42'],
    ['null', null, 'null'],
    ['an object whose string form throws', { toString: () => { throw new Error('no'); } }, '[object Object]'],
  ])('takes the message of %s', (_name, value, expected) => {
    const toasts = collectToasts();
    expect(() => showErrorToast(value)).not.toThrow();
    toasts.stop();
    expect(toasts.messages).toEqual([expected]);
  });
});

describe('createQueryClient', () => {
  it('toasts a failing query once after its single retry, unless it opts out', async () => {
    const toasts = collectToasts();
    const attempts = { loud: 0, quiet: 0 };
    function Queries() {
      useQuery({ queryKey: ['loud'], retryDelay: 0, queryFn: () => Promise.reject(new Error(`loud failure ${++attempts.loud}`)) });
      useQuery({ queryKey: ['quiet'], retryDelay: 0, meta: { suppressGlobalError: true }, queryFn: () => Promise.reject(new Error(`quiet ${++attempts.quiet}`)) });
      return null;
    }
    const client = createQueryClient();
    render(
      <QueryClientProvider client={client}>
        <Queries />
      </QueryClientProvider>,
    );
    await waitFor(() => expect(client.getQueryState(['quiet'])?.status).toBe('error'));
    await waitFor(() => expect(client.getQueryState(['loud'])?.status).toBe('error'));
    toasts.stop();
    expect(attempts).toEqual({ loud: 2, quiet: 2 });
    expect(toasts.messages).toEqual(['loud failure 2']);
    expect(client.getDefaultOptions().queries).toMatchObject({ retry: 1, refetchOnWindowFocus: false, staleTime: 30000 });
  });

  it('toasts a failing mutation unless it brings its own error handler', async () => {
    const toasts = collectToasts();
    const own = vi.fn();
    let runs: { plain: () => void; handled: () => void } | undefined;
    function Mutations() {
      const plain = useMutation({ mutationFn: () => Promise.reject(new Error('save failed')) });
      const handled = useMutation({ mutationFn: () => Promise.reject(new Error('handled')), onError: own });
      runs = { plain: () => plain.mutate(), handled: () => handled.mutate() };
      return null;
    }
    render(
      <QueryClientProvider client={createQueryClient()}>
        <Mutations />
      </QueryClientProvider>,
    );
    act(() => runs?.handled());
    await waitFor(() => expect(own).toHaveBeenCalledTimes(1));
    act(() => runs?.plain());
    await waitFor(() => expect(toasts.messages).toEqual(['save failed']));
    toasts.stop();
  });
});

describe('Toast, Icon and IconButton', () => {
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

  it('draws a distinct glyph per known name and the sparkle otherwise', () => {
    const drawn = (name: string) => {
      const { container, unmount } = render(<Icon name={name} />);
      const markup = container.querySelector('svg')?.innerHTML ?? '';
      unmount();
      return markup;
    };
    const names = ['tools', 'menu', 'panel', 'search', 'feedback', 'back', 'forward', 'layout', 'chatBubble', 'soundBars', 'projectGrid', 'database', 'wave', 'folderPlus', 'playlistPlus', 'sun', 'moon', 'globe', 'gear', 'refresh', 'play', 'pause', 'close', 'logout', 'check'];
    const sparkle = drawn('spark');
    const glyphs = names.map(drawn);
    expect(new Set([...glyphs, sparkle]).size).toBe(names.length + 1);
    expect(drawn('no-such-icon')).toBe(sparkle);
  });

  it('an icon button is labelled only by aria-label and honours disabled', () => {
    const onClick = vi.fn();
    render(<IconButton name="gear" label="Preferences" disabled onClick={onClick} />);
    const button = screen.getByRole('button', { name: 'Preferences' });
    expect(button.getAttribute('type')).toBe('button');
    expect(button.textContent).toBe('');
    fireEvent.click(button);
    expect(onClick).not.toHaveBeenCalled();
  });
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

describe('SuppressNativeContextMenu', () => {
  it('cancels every context menu event, also in fields, while mounted', () => {
    const { unmount } = render(
      <>
        <SuppressNativeContextMenu />
        <input aria-label="field" />
      </>,
    );
    const open = () => fireEvent.contextMenu(screen.getByRole('textbox'));
    expect(open()).toBe(false);
    unmount();
    render(<input aria-label="field" />);
    expect(open()).toBe(true);
  });

  it('leaves an event a component handled itself to that component', () => {
    const ownMenu = vi.fn((event: React.MouseEvent) => event.preventDefault());
    render(
      <>
        <SuppressNativeContextMenu />
        <div data-testid="row" onContextMenu={ownMenu} />
      </>,
    );
    expect(fireEvent.contextMenu(screen.getByTestId('row'))).toBe(false);
    expect(ownMenu).toHaveBeenCalledTimes(1);
  });
});
