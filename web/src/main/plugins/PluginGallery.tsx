// The cards as a justified gallery or as a list.
import { useMemo } from 'react';
import { useLang } from '../../desktopShell';
import { buildGalleryRows } from './galleryRows';
import type { PluginCard } from './pluginCards';
import { PluginCardView, type PluginCardActions } from './PluginCardView';
import { browserTexts, pick } from './pluginTexts';

export interface PluginGalleryProps {
  cards: PluginCard[];
  view: 'grid' | 'list';
  width: number;
  targetHeight: number;
  selectedGroupId: string | null;
  actions: PluginCardActions;
}

export function PluginGallery({ cards, view, width, targetHeight, selectedGroupId, actions }: PluginGalleryProps) {
  const { lang } = useLang();
  const rows = useMemo(() => (view === 'grid' ? buildGalleryRows(cards.map((card) => card.layoutRatio), width, targetHeight) : []), [cards, view, width, targetHeight]);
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
  return (
    <div className="plugin-gallery" data-view="grid" role="list" aria-label={label}>
      {rows.map((row) => (
        <div className="plugin-gallery-row" key={row.start} style={{ height: row.height + 52 }}>
          {cards.slice(row.start, row.start + row.count).map((card, offset) => (
            <div role="listitem" key={card.groupId}>
              <PluginCardView
                card={card}
                selected={card.groupId === selectedGroupId}
                width={row.widths[offset]}
                height={row.height}
                order={row.start + offset}
                actions={actions}
              />
            </div>
          ))}
        </div>
      ))}
    </div>
  );
}
