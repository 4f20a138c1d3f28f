import { act, fireEvent, render, renderHook, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../../desktopShell/sidecarErrors';
import { FindSimilarControl } from './FindSimilarControl';
import { findSimilarErrorMessage } from './findSimilarErrorMessage';
import { useFindSimilarRunner } from './useFindSimilarRunner';

const apiError = (code: string, message = 'The sidecar says no.') => new ApiError({ message, status: 409, code });

describe('findSimilarErrorMessage', () => {
  it.each([
    ['zh', apiError('DAW_UNAVAILABLE'), 'REAPER Bridge 未连接，请先启动 Bridge。'],
    ['zh', apiError('EMPTY_SEARCH_SCOPE'), '请至少选择一个数据库。'],
    ['zh', apiError('AUDIO_SELECTION_TOO_LONG'), '请选择时长不超过 120 秒的音频 Item。'],
    ['zh', apiError('SOMETHING_ELSE'), 'The sidecar says no.'],
    ['zh', apiError('toString', ''), '查找相似失败。'],
    ['zh', null, '查找相似失败。'],
    ['en', apiError('DAW_UNAVAILABLE'), 'The sidecar says no.'],
    ['en', new Error(''), 'Find similar failed.'],
    ['en', 'text', 'Find similar failed.'],
  ])('%s: %s', (language, error, expected) => {
    expect(findSimilarErrorMessage(error, language)).toBe(expected);
  });
});

interface Deferred<T> {
  promise: Promise<T>;
  resolve: (value: T) => void;
  reject: (error: unknown) => void;
}
function deferred<T>(): Deferred<T> {
  let resolve: (value: T) => void = () => undefined;
  let reject: (error: unknown) => void = () => undefined;
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

describe('useFindSimilarRunner', () => {
  const mount = () =>
    renderHook(({ tab, scope }: { tab: number; scope: string }) => useFindSimilarRunner(tab, scope), { initialProps: { tab: 1, scope: '1,2' } });

  it('runs one search per tab and delivers its answer', async () => {
    const view = mount();
    const first = deferred<string>();
    const second = vi.fn(() => Promise.resolve('second'));
    const onSuccess = vi.fn();
    act(() => view.result.current.run(() => first.promise, onSuccess, vi.fn()));
    expect(view.result.current.busy).toBe(true);
    act(() => view.result.current.run(second, onSuccess, vi.fn()));
    expect(second).not.toHaveBeenCalled();
    await act(async () => first.resolve('first'));
    expect(onSuccess).toHaveBeenCalledWith('first');
    expect(view.result.current.busy).toBe(false);
  });

  it.each([
    ['switching the source', (view: ReturnType<typeof mount>) => view.result.current.setSource('daw')],
    ['changing the database scope', (view: ReturnType<typeof mount>) => view.rerender({ tab: 1, scope: '2' })],
    ['unmounting', (view: ReturnType<typeof mount>) => view.unmount()],
  ])('%s aborts the search and drops its answer', async (_name, change) => {
    const view = mount();
    const search = deferred<string>();
    let signal: AbortSignal | null = null;
    const onSuccess = vi.fn();
    const onError = vi.fn();
    act(() =>
      view.result.current.run(
        (given) => {
          signal = given;
          return search.promise;
        },
        onSuccess,
        onError,
      ),
    );
    act(() => change(view));
    expect((signal as AbortSignal | null)?.aborted).toBe(true);
    await act(async () => search.reject(new Error('aborted')));
    expect(onSuccess).not.toHaveBeenCalled();
    expect(onError).not.toHaveBeenCalled();
  });

  it('keeps another tab’s search running and busy only for its own tab', () => {
    const view = mount();
    act(() => view.result.current.run(() => new Promise(() => undefined), vi.fn(), vi.fn()));
    view.rerender({ tab: 2, scope: '1,2' });
    expect(view.result.current.busy).toBe(false);
    view.rerender({ tab: 1, scope: '1,2' });
    expect(view.result.current.busy).toBe(true);
  });
});

vi.mock('../../../desktopShell', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../../desktopShell')>()),
  useLang: () => ({ lang: 'en', t: (key: string) => key }),
}));

describe('FindSimilarControl', () => {
  it('chooses a source by keyboard and returns focus to the toggle', () => {
    const onSourceChange = vi.fn();
    const view = render(<FindSimilarControl source="app" onSourceChange={onSourceChange} onSearch={vi.fn()} disabled={false} busy={false} resultActive={false} />);
    const toggle = screen.getByRole('button', { name: 'Switch reference audio source' });
    fireEvent.click(toggle);
    const items = screen.getAllByRole('menuitemradio');
    expect(document.activeElement).toBe(items[0]);
    fireEvent.keyDown(items[0] as HTMLElement, { key: 'ArrowDown' });
    expect(document.activeElement).toBe(items[1]);
    fireEvent.keyDown(items[1] as HTMLElement, { key: 'ArrowDown' });
    expect(document.activeElement).toBe(items[0]);
    fireEvent.keyDown(items[0] as HTMLElement, { key: 'End' });
    fireEvent.click(document.activeElement as HTMLElement);
    expect(onSourceChange).toHaveBeenCalledWith('daw');
    expect(screen.queryByRole('menu')).toBeNull();
    expect(document.activeElement).toBe(toggle);
    view.unmount();
  });

  it.each([
    ['busy', { busy: true, disabled: false, source: 'daw' as const }, 'Finding…', true],
    ['no sound selected for the app source', { busy: false, disabled: true, source: 'app' as const }, 'Find Similar', true],
    ['no sound selected for the DAW source', { busy: false, disabled: true, source: 'daw' as const }, 'Find Similar', false],
  ])('run button when %s', (_name, props, text, disabled) => {
    const { container, unmount } = render(<FindSimilarControl {...props} onSourceChange={vi.fn()} onSearch={vi.fn()} resultActive={false} />);
    const run = container.querySelector<HTMLButtonElement>('.find-similar-control__run');
    expect(run?.textContent).toContain(text);
    expect(run?.disabled).toBe(disabled);
    unmount();
  });
});
