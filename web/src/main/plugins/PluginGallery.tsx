// The cards as a justified gallery or as a list. The gallery places its cards itself and renders
// only the rows near the visible part of its scroll container, so a resize moves cards without
// building them again and a long catalogue scrolls smoothly.
import { useEffect, useMemo, useState, type RefObject } from 'react';
import { useLang } from '../../desktopShell';
import { buildGalleryRows, galleryGap } from './galleryRows';
import type { PluginCard } from './pluginCards';
import { PluginCardView, type PluginCardActions } from './PluginCardView';
import { browserTexts, pick } from './pluginTexts';

/** Room under each picture for the name and maker lines. */
export const cardCaptionPx = 52;
/** Rows rendered beyond the visible part, above and below. */
const overscanPx = 600;

export interface PluginGalleryProps {
  cards: PluginCard[];
  view: 'grid' | 'list';
  width: number;
  targetHeight: number;
  selectedGroupId: string | null;
  actions: PluginCardActions;
  /** The scrolling container; without it every row is rendered. */
  scroller?: RefObject<HTMLElement>;
}

interface PlacedRow {
  top: number;
  height: number;
  start: number;
  count: number;
  widths: number[];
}

function useVisibleRange(scroller: RefObject<HTMLElement> | undefined, holder: HTMLElement | null): { from: number; to: number } {
  const [range, setRange] = useState({ from: 0, to: Number.POSITIVE_INFINITY });
  useEffect(() => {
    const element = scroller?.current;
    if (!element || !holder) return undefined;
    let frame = 0;
    const measure = () => {
      frame = 0;
      const offset = holder.getBoundingClientRect().top - element.getBoundingClientRect().top;
      const from = -offset - overscanPx;
      const to = -offset + element.clientHeight + overscanPx;
      setRange((current) => (Math.abs(current.from - from) < 1 && Math.abs(current.to - to) < 1 ? current : { from, to }));
    };
    const schedule = () => {
      if (!frame) frame = window.requestAnimationFrame(measure);
    };
    measure();
    element.addEventListener('scroll', schedule, { passive: true });
    window.addEventListener('resize', schedule);
    return () => {
      window.cancelAnimationFrame(frame);
      element.removeEventListener('scroll', schedule);
      window.removeEventListener('resize', schedule);
    };
  }, [scroller, holder]);
  return range;
}

export function PluginGallery({ cards, view, width, targetHeight, selectedGroupId, actions, scroller }: PluginGalleryProps) {
  const { lang } = useLang();
  const [holder, setHolder] = useState<HTMLDivElement | null>(null);
  const range = useVisibleRange(scroller, holder);
  const placed = useMemo(() => {
    if (view !== 'grid') return { rows: [] as PlacedRow[], height: 0 };
    let top = 0;
    const rows = buildGalleryRows(
      cards.map((card) => card.layoutRatio),
      width,
      targetHeight,
    ).map((row) => {
      const placedRow = { ...row, top, height: row.height };
      top += row.height + cardCaptionPx + galleryGap;
      return placedRow;
    });
    return { rows, height: Math.max(0, top - galleryGap) };
  }, [cards, view, width, targetHeight]);
  const label = pick(lang, browserTexts.library);

  if (view === 'list') {
    return (
      <div className="plugin-gallery" data-view="list" role="list" aria-label={label}>
        {cards.map((card, index) => (
          <div role="listitem" key={card.groupId}>
            <PluginCardView card={card} selected={card.groupId === selectedGroupId} order={index} actions={actions} />
          </div>
        ))}
      </div>
    );
  }
  const shownRows = placed.rows.filter((row) => row.top + row.height + cardCaptionPx >= range.from && row.top <= range.to);
  return (
    <div ref={setHolder} className="plugin-gallery" data-view="grid" role="list" aria-label={label} style={{ height: placed.height }}>
      {shownRows.flatMap((row) => {
        let left = 0;
        return cards.slice(row.start, row.start + row.count).map((card, offset) => {
          const cardWidth = row.widths[offset] ?? 0;
          const style = { left, top: row.top, width: cardWidth };
          left += cardWidth + galleryGap;
          return (
            <div role="listitem" key={card.groupId} className="plugin-gallery-slot" style={style}>
              <PluginCardView card={card} selected={card.groupId === selectedGroupId} width={cardWidth} height={row.height} order={row.start + offset} actions={actions} />
            </div>
          );
        });
      })}
    </div>
  );
}
