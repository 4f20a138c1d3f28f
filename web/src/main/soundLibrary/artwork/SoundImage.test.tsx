import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { Profiler, useLayoutEffect, type ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { pageBehindDialog } from '../../../design-shell/modalDialogs.testkit';
import { imageInitials } from './imageInitials';

const loads: Array<{ assetId: number; size: number; variant?: string; resolve: (blob: Blob | null) => void }> = [];
vi.mock('./soundImageCache', async (importOriginal) => {
  const actual = await importOriginal<typeof import('./soundImageCache')>();
  return {
    ...actual,
    loadSoundImage: vi.fn(
      (assetId: number, size: number, options: { variant?: string; signal?: AbortSignal }) =>
        new Promise<Blob | null>((resolve, reject) => {
          loads.push({ assetId, size, variant: options.variant, resolve });
          options.signal?.addEventListener('abort', () => reject(new DOMException('cancelled', 'AbortError')));
        }),
    ),
  };
});

const { SoundImage } = await import('./SoundImage');
const { artworkAvailability, soundImageCache } = await import('./soundImageCache');
const { imageCacheKey, imageRenditionForDpr } = await import('./imageKeys');

/** An observer that sees every element come into view as soon as it is observed. */
class InViewObserver {
  static margins: string[] = [];
  static roots: Array<Element | Document | null | undefined> = [];
  constructor(private readonly callback: IntersectionObserverCallback, options?: IntersectionObserverInit) {
    InViewObserver.margins.push(options?.rootMargin ?? '');
    InViewObserver.roots.push(options?.root);
  }
  observe(target: Element): void {
    queueMicrotask(() => this.callback([{ isIntersecting: true, target } as IntersectionObserverEntry], this as unknown as IntersectionObserver));
  }
  unobserve(): void {}
  disconnect(): void {}
  takeRecords(): [] {
    return [];
  }
}

beforeEach(() => {
  vi.stubGlobal('IntersectionObserver', InViewObserver);
  InViewObserver.margins = [];
  InViewObserver.roots = [];
  loads.length = 0;
  let next = 0;
  vi.spyOn(URL, 'createObjectURL').mockImplementation(() => `blob:image/${++next}`);
  vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => undefined);
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('imageInitials', () => {
  it.each([
    ['Door Wood Slam.wav', 'DW'],
    ['rain_heavy-long.flac', 'RH'],
    ['  glass.break.wav ', 'GB'],
    ['x', 'X'],
    ['.wav', 'NO IMAGE'],
    ['', 'NO IMAGE'],
  ])('%s gives %s', (name, initials) => expect(imageInitials(name)).toBe(initials));
});

describe('SoundImage', () => {
  it('never asks for a row that has no artwork and shows the empty placeholder', async () => {
    const { container } = render(<SoundImage variant="thumbnail" alt="a.wav" assetId="11" hasArtwork={false} />);
    await act(async () => undefined);
    expect(loads).toHaveLength(0);
    expect(container.querySelector('.sound-image-thumb[data-image-state="idle"]')).not.toBeNull();
    expect(container.querySelector('img')).toBeNull();
  });

  it('uses the availability learnt earlier when the row does not say', async () => {
    artworkAvailability.set(12, false);
    render(<SoundImage variant="thumbnail" alt="a.wav" assetId="12" hasArtwork={null} />);
    await act(async () => undefined);
    expect(loads).toHaveLength(0);
    render(<SoundImage variant="thumbnail" alt="b.wav" assetId="13" hasArtwork={null} />);
    await act(async () => undefined);
    expect(loads.map((load) => [load.assetId, load.size, load.variant])).toEqual([[13, 68, 'thumbnail']]);
  });

  it('shows the missing state for a missing picture', async () => {
    const { container } = render(
      <div className="scroller" style={{ overflowY: 'auto' }}>
        <div>
          <SoundImage variant="thumbnail" alt="a.wav" assetId={14} hasArtwork />
        </div>
      </div>,
    );
    await act(async () => undefined);
    // Requested once it came within 120 px of the scrolling table's visible area.
    expect(InViewObserver.margins).toEqual(['120px 0px 120px 0px']);
    expect(InViewObserver.roots).toEqual([container.querySelector('.scroller')]);
    expect(loads.map((load) => load.assetId)).toEqual([14]);
    await act(async () => loads[0]?.resolve(null));
    expect(container.querySelector('.sound-image-thumb[data-image-state="missing"]')).not.toBeNull();
    expect(container.querySelector('img')).toBeNull();
  });

  it('shows loading in the very commit in which its row comes near, not in a further one', async () => {
    const commits: string[] = [];
    render(
      <Profiler id="thumb" onRender={() => commits.push(document.querySelector('.sound-image-thumb')?.getAttribute('data-image-state') ?? '')}>
        <SoundImage variant="thumbnail" alt="a.wav" assetId={17} hasArtwork />
      </Profiler>,
    );
    await act(async () => undefined);
    // Mounted idle, then one commit when it came near: loading, with its request made.
    expect(commits).toEqual(['idle', 'loading']);
    expect(loads.map((load) => load.assetId)).toEqual([17]);
  });

  it('captions a slow inspector image "IMAGE QUEUED" until it arrives', async () => {
    vi.useFakeTimers();
    const { container } = render(<SoundImage variant="inspector" alt="Door Slam.wav" assetId={15} hasArtwork />);
    expect(screen.getByText('LOADING')).toBeTruthy();
    expect(screen.getByText('DS')).toBeTruthy();
    await act(async () => vi.advanceTimersByTime(3500));
    expect(screen.getByText('IMAGE QUEUED')).toBeTruthy();
    expect(loads.map((load) => [load.size, load.variant])).toEqual([[480, 'preview']]);
    await act(async () => loads[0]?.resolve(new Blob(['p'])));
    expect(container.querySelector('[data-image-state="ready"] img')?.getAttribute('src')).toBe('blob:image/1');
  });

  it('opens the lightbox with the 480 px picture, switches to the 960 px one, and closes on Escape', async () => {
    render(<SoundImage variant="inspector" alt="Door Slam.wav" assetId={16} hasArtwork />);
    await act(async () => loads[0]?.resolve(new Blob(['preview'])));
    fireEvent.click(screen.getByRole('button', { name: 'View image for Door Slam.wav' }));
    const dialog = screen.getByRole('dialog', { name: 'Image preview for Door Slam.wav' });
    expect(dialog.querySelector('img')?.getAttribute('src')).toBe('blob:image/1');
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Close image preview' }));
    expect(loads.map((load) => [load.size, load.variant])).toEqual([[480, 'preview'], [960, 'full']]);
    await act(async () => loads[1]?.resolve(new Blob(['full'])));
    expect(dialog.querySelector('img')?.getAttribute('src')).toBe('blob:image/2');
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('keeps the commands behind the lightbox still, and its Escape goes no further', async () => {
    const behind = pageBehindDialog();
    render(behind.wrap(<SoundImage variant="inspector" alt="Door Slam.wav" assetId={16} hasArtwork />));
    await act(async () => loads[0]?.resolve(new Blob(['preview'])));
    fireEvent.click(screen.getByRole('button', { name: 'View image for Door Slam.wav' }));
    behind.pressKeys();
    behind.dispose();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(behind.ran).toEqual([]);
    expect(behind.heard).toEqual(['f']);
  });
});

/** An observer under which nothing ever comes near the viewport. */
class NeverNearObserver {
  observe(): void {}
  unobserve(): void {}
  disconnect(): void {}
  takeRecords(): [] {
    return [];
  }
}

/** What the picture's box holds when its first render is committed, before any effect ran. */
function AtFirstCommit({ children, seen }: { children: ReactNode; seen: Array<{ state: string | null; src: string | null }> }) {
  useLayoutEffect(() => {
    const box = document.querySelector('.sound-image-thumb');
    if (seen.length === 0) seen.push({ state: box?.getAttribute('data-image-state') ?? null, src: box?.querySelector('img')?.getAttribute('src') ?? null });
  });
  return <>{children}</>;
}

describe('a thumbnail already in memory', () => {
  const thumbnailKey = (assetId: number, artworkKey: string | null) =>
    imageCacheKey({ assetId, artworkKey, variant: 'thumbnail', size: 68, rendition: imageRenditionForDpr(window.devicePixelRatio) });

  it('is in the first render of its row, before the row is known to be near, without a request', () => {
    vi.stubGlobal('IntersectionObserver', NeverNearObserver);
    soundImageCache.memory.thumbnail.put(thumbnailKey(21, 'cover-21'), new Blob(['t']), Date.now());
    const seen: Array<{ state: string | null; src: string | null }> = [];
    render(
      <AtFirstCommit seen={seen}>
        <SoundImage variant="thumbnail" alt="a.wav" assetId={21} artworkKey="cover-21" hasArtwork={null} />
      </AtFirstCommit>,
    );
    expect(seen).toEqual([{ state: 'ready', src: 'blob:image/1' }]);
    expect(loads).toHaveLength(0);
  });
});
