// The inspector's Images tab: one card per distinct image among the tab's sounds. Sounds are
// grouped by their artwork key, else by the sidecar's image groups, else by the SHA-256 of their
// gallery image; a new scope starts a new generation and discards the old one's work.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { isIntersectingNow } from '../../../design-shell/latestIntersection';
import { fetchImageGroups } from '../soundLibraryApi';
import { ArtworkGalleryCard, type GalleryCard } from './ArtworkGalleryCard';
import { gallerySize } from './imageKeys';
import { sha256Hex } from './sha256Hex';
import { isImageAbortError, loadSoundImage } from './soundImageCache';
import { inspectorScrollArea } from './inspectorScrollArea';
import './ArtworkGallery.css';

export interface GalleryAsset {
  id: number;
  name: string;
  artworkKey: string | null;
  hasArtwork: boolean | null;
}

export interface ArtworkGalleryProps {
  assets: readonly GalleryAsset[];
  hasNextPage: boolean;
  isFetchingNextPage: boolean;
  isLoading: boolean;
  onLoadMore: () => void;
  onOpen: (asset: { id: number; name: string }, groupKey: string) => void;
  scopeKey: string;
}

export const groupsChunkSize = 100;
export const groupsAttempts = 4;
export const groupsRetryStepMs = 120;
const galleryDownloadsAtOnce = 4;
const loadMoreMarginPx = 96;
const loadMoreRearmPx = 128;

const sleep = (ms: number, signal: AbortSignal) =>
  new Promise<void>((resolve, reject) => {
    const timer = setTimeout(resolve, ms);
    signal.addEventListener('abort', () => {
      clearTimeout(timer);
      reject(new DOMException('The image request was cancelled.', 'AbortError'));
    }, { once: true });
  });

/** Whether the sentinel lies within the inspector's visible area or the margin below it, now. */
function withinLoadMargin(sentinel: Element): boolean {
  const box = sentinel.getBoundingClientRect();
  const root = inspectorScrollArea(sentinel);
  const area = root ? root.getBoundingClientRect() : { top: 0, bottom: window.innerHeight };
  return box.top <= area.bottom + loadMoreMarginPx && box.bottom >= area.top;
}

interface Generation {
  id: number;
  controller: AbortController;
  knownGroups: Set<string>;
  resolved: Set<number>;
  working: Set<number>;
  passes: number;
}

const newGeneration = (id: number): Generation => ({ id, controller: new AbortController(), knownGroups: new Set(), resolved: new Set(), working: new Set(), passes: 0 });

export function ArtworkGallery(props: ArtworkGalleryProps) {
  const { assets, scopeKey, onLoadMore, hasNextPage, isFetchingNextPage, isLoading, onOpen } = props;
  const [cards, setCards] = useState<GalleryCard[]>([]);
  const [failureCount, setFailureCount] = useState(0);
  const [failedGroups, setFailedGroups] = useState<ReadonlySet<string>>(new Set());
  const [grouping, setGrouping] = useState(false);
  const [resolvedCount, setResolvedCount] = useState(0);
  const [retryToken, setRetryToken] = useState(0);
  const generationRef = useRef<Generation>(newGeneration(0));

  const unique = useMemo(() => {
    const seen = new Set<number>();
    return assets.filter((asset) => asset.id > 0 && !seen.has(asset.id) && seen.add(asset.id) !== undefined);
  }, [assets]);

  // A new scope: a new generation, with everything learnt so far dropped.
  useEffect(() => {
    const generation = newGeneration(generationRef.current.id + 1);
    generationRef.current = generation;
    setCards([]);
    setFailureCount(0);
    setFailedGroups(new Set());
    setGrouping(false);
    setResolvedCount(0);
    return () => generation.controller.abort();
  }, [scopeKey]);

  useEffect(() => {
    const generation = generationRef.current;
    const { signal } = generation.controller;
    const live = () => generationRef.current === generation && !signal.aborted;
    const resolve = (id: number) => {
      generation.resolved.add(id);
      setResolvedCount(generation.resolved.size);
    };
    const addCard = (card: GalleryCard) => {
      if (!live()) return;
      resolve(card.id);
      if (generation.knownGroups.has(card.groupKey)) return;
      generation.knownGroups.add(card.groupKey);
      setCards((current) => [...current, card]);
    };
    for (const asset of unique) if (asset.hasArtwork === false && !generation.resolved.has(asset.id)) resolve(asset.id);
    const open = unique.filter((asset) => !generation.resolved.has(asset.id) && !generation.working.has(asset.id));
    if (open.length === 0) return;
    for (const asset of open) generation.working.add(asset.id);
    generation.passes += 1;
    setGrouping(true);

    const toCard = (asset: GalleryAsset, groupKey: string, blob?: Blob): GalleryCard => ({ id: asset.id, name: asset.name, artworkKey: asset.artworkKey, hasArtwork: asset.hasArtwork, groupKey, ...(blob ? { blob } : {}) });
    const keyed = open.filter((asset) => asset.artworkKey);
    for (const asset of keyed) addCard(toCard(asset, asset.artworkKey as string));
    const others = open.filter((asset) => !asset.artworkKey);

    const groupChunk = async (chunk: GalleryAsset[]) => {
      const byId = new Map(chunk.map((asset) => [asset.id, asset]));
      let pending = chunk.map((asset) => asset.id);
      for (let attempt = 0; attempt < groupsAttempts && pending.length > 0; attempt += 1) {
        if (attempt > 0) await sleep(groupsRetryStepMs * attempt, signal);
        const answer = await fetchImageGroups(pending, signal);
        if (!live()) return;
        for (const group of answer.groups ?? []) {
          const asset = byId.get(group.assetId);
          if (asset && typeof group.groupKey === 'string' && group.groupKey) addCard(toCard(asset, group.groupKey));
        }
        for (const id of answer.missing ?? []) if (byId.has(id)) resolve(id);
        const asked = new Set(pending);
        pending = (answer.pending ?? []).filter((id) => asked.has(id));
      }
      // Left ungrouped: download the gallery images, a few at a time, and group by their bytes.
      for (let start = 0; start < pending.length; start += galleryDownloadsAtOnce) {
        await Promise.all(
          pending.slice(start, start + galleryDownloadsAtOnce).map(async (id) => {
            const asset = byId.get(id) as GalleryAsset;
            try {
              const blob = await loadSoundImage(id, gallerySize, { priority: 'near', variant: 'gallery', signal });
              if (!live()) return;
              if (blob) addCard(toCard(asset, await sha256Hex(blob), blob));
              else resolve(id);
            } catch (error) {
              if (!isImageAbortError(error) && live()) setFailureCount((count) => count + 1);
            }
          }),
        );
        if (!live()) return;
      }
    };

    void (async () => {
      for (let start = 0; start < others.length; start += groupsChunkSize) {
        const chunk = others.slice(start, start + groupsChunkSize);
        try {
          await groupChunk(chunk);
        } catch (error) {
          if (isImageAbortError(error) || !live()) return;
          setFailureCount((count) => count + chunk.filter((asset) => !generation.resolved.has(asset.id)).length);
        }
        if (!live()) return;
      }
    })().finally(() => {
      for (const asset of open) generation.working.delete(asset.id);
      generation.passes -= 1;
      if (generationRef.current === generation && generation.passes === 0) setGrouping(false);
    });
  }, [unique, scopeKey, retryToken]);

  const onFailure = useCallback((groupKey: string) => setFailedGroups((current) => new Set(current).add(groupKey)), []);
  const retry = () => {
    setFailureCount(0);
    setFailedGroups(new Set());
    setRetryToken((token) => token + 1);
  };

  const shownCards = cards.filter((card) => !failedGroups.has(card.groupKey));
  const unavailable = failureCount + failedGroups.size;

  // Loading more: a sentinel at the end of the grid, once per asset list while it is in view.
  const [sentinel, setSentinel] = useState<HTMLDivElement | null>(null);
  const loadedForRef = useRef<readonly GalleryAsset[] | null>(null);
  const canLoadMore = hasNextPage && !isFetchingNextPage && (shownCards.length > 0 || !grouping);
  const loadStateRef = useRef({ canLoadMore, assets, onLoadMore });
  loadStateRef.current = { canLoadMore, assets, onLoadMore };
  const [sentinelVisible, setSentinelVisible] = useState(false);
  useEffect(() => {
    if (!sentinel) return;
    const root = inspectorScrollArea(sentinel);
    if (typeof IntersectionObserver !== 'undefined') {
      const observer = new IntersectionObserver(
        (entries) => {
          const visible = isIntersectingNow(entries, sentinel);
          if (visible !== null) setSentinelVisible(visible);
        },
        { root, rootMargin: `0px 0px ${loadMoreMarginPx}px 0px` },
      );
      observer.observe(sentinel);
      return () => observer.disconnect();
    }
    if (!root) return;
    const onScroll = () => {
      const distance = root.scrollHeight - root.scrollTop - root.clientHeight;
      if (distance <= loadMoreMarginPx) setSentinelVisible(true);
      else if (distance > loadMoreRearmPx) setSentinelVisible(false);
    };
    onScroll();
    root.addEventListener('scroll', onScroll, { passive: true });
    return () => root.removeEventListener('scroll', onScroll);
  }, [sentinel]);
  useEffect(() => {
    if (!sentinelVisible) {
      loadedForRef.current = null;
      return;
    }
    const state = loadStateRef.current;
    if (!state.canLoadMore || loadedForRef.current === state.assets) return;
    // An observer's entry can describe a layout already gone (the placeholders before the cards):
    // the sentinel is measured again before a page is asked for.
    if (sentinel && typeof IntersectionObserver !== 'undefined' && !withinLoadMargin(sentinel)) {
      setSentinelVisible(false);
      return;
    }
    loadedForRef.current = state.assets;
    state.onLoadMore();
  }, [sentinelVisible, canLoadMore, assets, sentinel]);

  const busy = grouping || isLoading;
  return (
    <div className="artwork-gallery">
      {shownCards.length > 0 ? (
        <div className="artwork-gallery-grid">
          {shownCards.map((card) => (
            <ArtworkGalleryCard key={`${retryToken}:${card.groupKey}`} card={card} onFailure={onFailure} onOpen={onOpen} />
          ))}
        </div>
      ) : busy ? (
        <div className="artwork-gallery-grid" aria-hidden="true">
          {[0, 1, 2, 3].map((index) => (
            <span key={index} className="artwork-gallery-placeholder" />
          ))}
        </div>
      ) : (
        <p className="artwork-gallery-note">{hasNextPage ? 'No images in the loaded sounds.' : 'This tab has no images.'}</p>
      )}
      {unavailable > 0 && !grouping ? (
        <button type="button" className="artwork-gallery-retry" onClick={retry}>
          {`Retry ${unavailable} unavailable images`}
        </button>
      ) : null}
      <div ref={setSentinel} className="artwork-gallery-sentinel" />
      {isFetchingNextPage ? (
        <p className="artwork-gallery-note">Loading more images…</p>
      ) : !hasNextPage && resolvedCount > 0 && !busy ? (
        <p className="artwork-gallery-note">All image groups are listed.</p>
      ) : null}
    </div>
  );
}
