import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ImageGroupsAnswer } from '../soundLibraryTypes';

const groupCalls: number[][] = [];
let groupsAnswer: (ids: number[]) => Promise<ImageGroupsAnswer> = async () => ({ ok: true, groups: [], missing: [], pending: [] });
vi.mock('../soundLibraryApi', () => ({
  fetchImageGroups: vi.fn((ids: number[]) => {
    groupCalls.push([...ids]);
    return groupsAnswer(ids);
  }),
}));
vi.mock('./soundImageCache', async (importOriginal) => {
  const actual = await importOriginal<typeof import('./soundImageCache')>();
  return {
    ...actual,
    findCachedPreview: vi.fn(() => null),
    loadGalleryArtwork: vi.fn(async () => new Blob(['gallery'])),
    loadSoundImage: vi.fn(async () => new Blob(['thumbnail'])),
  };
});

const { ArtworkGallery } = await import('./ArtworkGallery');

const asset = (id: number, artworkKey: string | null = null) => ({ id, name: `Sound ${id}.wav`, artworkKey, hasArtwork: true });
const baseProps = { hasNextPage: false, isFetchingNextPage: false, isLoading: false, onLoadMore: () => undefined, scopeKey: 'scope-1' };

beforeEach(() => {
  groupCalls.length = 0;
  vi.spyOn(URL, 'createObjectURL').mockImplementation(() => 'blob:gallery');
  vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => undefined);
  // Without an intersection observer every card loads at once.
  vi.stubGlobal('IntersectionObserver', undefined);
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('ArtworkGallery', () => {
  it('shows one card for ten sounds sharing an artwork key, which opens the group with that key', async () => {
    const onOpen = vi.fn();
    const assets = Array.from({ length: 10 }, (_, i) => asset(i + 1, 'shared-key'));
    render(<ArtworkGallery {...baseProps} assets={assets} onOpen={onOpen} />);
    const card = await screen.findByRole('button', { name: 'Show sounds using the image for Sound 1.wav' });
    await vi.waitFor(() => expect((card as HTMLButtonElement).disabled).toBe(false));
    expect(screen.getAllByRole('button', { name: /^Show sounds using the image/ })).toHaveLength(1);
    expect(groupCalls).toEqual([]);
    fireEvent.click(card);
    expect(onOpen).toHaveBeenCalledWith({ id: 1, name: 'Sound 1.wav' }, 'shared-key');
    expect(await screen.findByText('All image groups are listed.')).toBeTruthy();
  });

  it('groups keyless sounds through the sidecar, asking again for pending ones', async () => {
    let calls = 0;
    groupsAnswer = async (ids) => {
      calls += 1;
      return calls === 1
        ? { ok: true, groups: [{ assetId: 1, groupKey: 'g1' }, { assetId: 2, groupKey: 'g1' }], missing: [3], pending: [4] }
        : { ok: true, groups: ids.map((id) => ({ assetId: id, groupKey: 'g4' })), missing: [], pending: [] };
    };
    render(<ArtworkGallery {...baseProps} assets={[1, 2, 3, 4].map((id) => asset(id))} onOpen={() => undefined} />);
    await vi.waitFor(() => expect(screen.getAllByRole('button', { name: /^Show sounds using the image/ })).toHaveLength(2));
    expect(groupCalls).toEqual([[1, 2, 3, 4], [4]]);
  });

  it('offers a retry for three failed images, and the retry clears the count', async () => {
    let fail = true;
    groupsAnswer = async (ids) => {
      if (fail) throw new Error('sidecar down');
      return { ok: true, groups: ids.map((id) => ({ assetId: id, groupKey: `g${id}` })), missing: [], pending: [] };
    };
    render(<ArtworkGallery {...baseProps} assets={[1, 2, 3].map((id) => asset(id))} onOpen={() => undefined} />);
    const retry = await screen.findByRole('button', { name: 'Retry 3 unavailable images' });
    fail = false;
    await act(async () => fireEvent.click(retry));
    await vi.waitFor(() => expect(screen.getAllByRole('button', { name: /^Show sounds using the image/ })).toHaveLength(3));
    expect(screen.queryByRole('button', { name: /^Retry/ })).toBeNull();
  });

  it('starts over when the scope changes', async () => {
    groupsAnswer = async (ids) => ({ ok: true, groups: ids.map((id) => ({ assetId: id, groupKey: `g${id}` })), missing: [], pending: [] });
    const { rerender } = render(<ArtworkGallery {...baseProps} assets={[asset(1, 'k1')]} onOpen={() => undefined} />);
    await screen.findByRole('button', { name: 'Show sounds using the image for Sound 1.wav' });
    rerender(<ArtworkGallery {...baseProps} scopeKey="scope-2" assets={[asset(2, 'k2')]} onOpen={() => undefined} />);
    await screen.findByRole('button', { name: 'Show sounds using the image for Sound 2.wav' });
    expect(screen.queryByRole('button', { name: 'Show sounds using the image for Sound 1.wav' })).toBeNull();
  });

  describe('inside the inspector', () => {
    /** The gallery as the inspector holds it: a panel that grows inside the scrolling aside. */
    const inInspector = (props: Parameters<typeof ArtworkGallery>[0]) => (
      <aside className="sound-inspector">
        <div className="sound-inspector-panel">
          <ArtworkGallery {...props} />
        </div>
      </aside>
    );

    it('watches cards and the load-more sentinel against the scrolling aside, not the panel', async () => {
      const roots: Array<Element | Document | null | undefined> = [];
      vi.stubGlobal(
        'IntersectionObserver',
        class {
          constructor(_callback: IntersectionObserverCallback, options?: IntersectionObserverInit) {
            roots.push(options?.root);
          }
          observe() {}
          disconnect() {}
        },
      );
      const { container } = render(inInspector({ ...baseProps, hasNextPage: true, assets: [asset(1, 'k1'), asset(2, 'k2')], onOpen: () => undefined }));
      await vi.waitFor(() => expect(container.querySelectorAll('button.artwork-gallery-card')).toHaveLength(2));
      const aside = container.querySelector('aside.sound-inspector');
      // The sentinel's observer and one per card.
      expect(roots.length).toBeGreaterThanOrEqual(3);
      expect(roots.every((root) => root === aside)).toBe(true);
    });

    it('goes by the latest entry when one callback says an element came into view and left again', async () => {
      const observers: Array<{ callback: IntersectionObserverCallback; targets: Element[] }> = [];
      vi.stubGlobal(
        'IntersectionObserver',
        class {
          readonly watched: { callback: IntersectionObserverCallback; targets: Element[] };
          constructor(callback: IntersectionObserverCallback) {
            this.watched = { callback, targets: [] };
            observers.push(this.watched);
          }
          observe(target: Element) {
            this.watched.targets.push(target);
          }
          disconnect() {}
        },
      );
      /** Tells every observer that its elements came into view and then left it, in one callback. */
      const passBy = () =>
        act(() => {
          for (const { callback, targets } of observers) {
            const entries = targets.flatMap((target) => [true, false].map((isIntersecting) => ({ target, isIntersecting }) as IntersectionObserverEntry));
            callback(entries, {} as IntersectionObserver);
          }
        });
      const onLoadMore = vi.fn();
      const { container } = render(inInspector({ ...baseProps, hasNextPage: true, assets: [asset(1, 'k1'), asset(2, 'k2')], onLoadMore, onOpen: () => undefined }));
      await vi.waitFor(() => expect(container.querySelectorAll('button.artwork-gallery-card')).toHaveLength(2));
      passBy();
      expect(onLoadMore).not.toHaveBeenCalled();
      expect(container.querySelectorAll('button.artwork-gallery-card[data-picture="none"]')).toHaveLength(2);
    });

    it('without an intersection observer loads more when the aside is scrolled near its bottom', async () => {
      const onLoadMore = vi.fn();
      const { container } = render(inInspector({ ...baseProps, hasNextPage: true, assets: [asset(1, 'k1')], onLoadMore, onOpen: () => undefined }));
      await screen.findByRole('button', { name: 'Show sounds using the image for Sound 1.wav' });
      const aside = container.querySelector('aside.sound-inspector') as HTMLElement;
      const metrics = { scrollHeight: 2000, clientHeight: 600, scrollTop: 0 };
      for (const [name, value] of Object.entries(metrics)) Object.defineProperty(aside, name, { configurable: true, get: () => metrics[name as keyof typeof metrics], set: (next: number) => (metrics[name as keyof typeof metrics] = next) });
      // Away from the bottom: re-armed, nothing loads.
      fireEvent.scroll(aside);
      onLoadMore.mockClear();
      metrics.scrollTop = 600;
      fireEvent.scroll(aside);
      expect(onLoadMore).not.toHaveBeenCalled();
      metrics.scrollTop = 1350;
      fireEvent.scroll(aside);
      await vi.waitFor(() => expect(onLoadMore).toHaveBeenCalledTimes(1));
    });
  });
});
