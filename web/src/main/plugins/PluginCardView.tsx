// One plug-in card: the picture button, its overlays and the name row.
import type { KeyboardEvent, MouseEvent, PointerEvent as ReactPointerEvent } from 'react';
import { PluginIcon } from './PluginIcons';
import { useLang } from '../../desktopShell';
import { applyHoverTilt, resetHoverTilt } from '../hoverTilt';
import type { PluginCard } from './pluginCards';
import { PluginChannelChooser } from './PluginChannelChooser';
import { PluginScreenshot } from './PluginScreenshot';
import { cardTexts, fill, pick } from './pluginTexts';

export interface PluginCardActions {
  select: (card: PluginCard) => void;
  importCard: (card: PluginCard) => void;
  preview: (card: PluginCard) => void;
  toggleHidden: (card: PluginCard) => void;
  toggleFavorite: (card: PluginCard) => void;
  addToChain: (card: PluginCard) => void;
  chooseChannel: (card: PluginCard, id: string) => void;
  /** Opens the card's folder menu at (x, y); `element` is the card, where focus returns. */
  openMenu: (card: PluginCard, x: number, y: number, element: HTMLElement) => void;
  pointerDown: (event: ReactPointerEvent<HTMLElement>, card: PluginCard) => void;
}

export interface PluginCardViewProps {
  card: PluginCard;
  selected: boolean;
  width?: number;
  height?: number;
  order: number;
  actions: PluginCardActions;
}

export function PluginCardView({ card, selected, width, height, order, actions }: PluginCardViewProps) {
  const { lang } = useLang();
  const name = { name: card.name };
  const onKeyDown = (event: KeyboardEvent<HTMLElement>) => {
    if (event.key === 'ContextMenu' || (event.key === 'F10' && event.shiftKey)) {
      event.preventDefault();
      actions.select(card);
      const box = event.currentTarget.getBoundingClientRect();
      actions.openMenu(card, box.left + 16, box.top + 16, event.currentTarget);
    }
  };
  const onContextMenu = (event: MouseEvent<HTMLElement>) => {
    event.preventDefault();
    actions.select(card);
    actions.openMenu(card, event.clientX, event.clientY, event.currentTarget);
  };
  return (
    <article
      className="plugin-card"
      data-plugin-id={card.id}
      data-selected={selected ? 'true' : 'false'}
      style={{ ...(width !== undefined ? { width } : {}), animationDelay: `${Math.min(order, 20) * 45}ms` }}
      onClick={() => actions.select(card)}
      onFocus={() => actions.select(card)}
      onContextMenu={onContextMenu}
      onKeyDown={onKeyDown}
      onPointerDown={(event) => actions.pointerDown(event, card)}
      // Moves inside the page go by pointer dragging; a native drag would cancel it.
      draggable={false}
    >
      <div
        className="plugin-card-picture"
        style={height !== undefined ? { height } : undefined}
        onPointerMove={card.screenshot ? (event) => applyHoverTilt(event.currentTarget, event) : undefined}
        onPointerLeave={card.screenshot ? (event) => resetHoverTilt(event.currentTarget) : undefined}
      >
        <button
          type="button"
          className="plugin-card-shot"
          title={pick(lang, cardTexts.pictureTitle)}
          aria-label={fill(pick(lang, cardTexts.pictureLabel), name)}
          onDoubleClick={() => actions.importCard(card)}
          onKeyDown={(event) => {
            if (event.key === 'Enter') {
              event.preventDefault();
              actions.importCard(card);
            }
          }}
        >
          <PluginScreenshot plugin={card} />
        </button>
        <div className="plugin-card-labels">
          {card.category ? <span>{card.category}</span> : null}
          {card.format ? <span>{card.format}</span> : null}
        </div>
        <div className="plugin-card-overlay" onPointerDown={(event) => event.stopPropagation()}>
          <button
            type="button"
            className="plugin-card-hide"
            aria-label={fill(pick(lang, card.hidden ? cardTexts.restore : cardTexts.hide), name)}
            title={pick(lang, card.hidden ? cardTexts.restoreTitle : cardTexts.hideTitle)}
            onClick={(event) => (event.stopPropagation(), actions.toggleHidden(card))}
          >
            <PluginIcon name={card.hidden ? 'restore' : 'trash'} />
          </button>
          <PluginChannelChooser name={card.name} variants={card.variants} selectedId={card.id} defaultId={card.defaultVariantId} onChange={(id) => actions.chooseChannel(card, id)} />
          {card.screenshot?.freshness === 'stale' ? (
            <button
              type="button"
              className="plugin-card-outdated"
              aria-label={pick(lang, cardTexts.outdatedLabel)}
              title={pick(lang, cardTexts.outdatedTitle)}
              onClick={(event) => (event.stopPropagation(), actions.preview(card))}
            >
              {pick(lang, cardTexts.outdated)}
            </button>
          ) : null}
          <button
            type="button"
            className="plugin-card-preview"
            aria-label={fill(pick(lang, card.screenshot ? cardTexts.preview : cardTexts.addScreenshot), name)}
            title={pick(lang, cardTexts.previewTitle)}
            onClick={(event) => (event.stopPropagation(), actions.preview(card))}
          >
            <PluginIcon name="expand" />
          </button>
        </div>
      </div>
      <div className="plugin-card-row" onPointerDown={(event) => event.stopPropagation()}>
        <strong className="plugin-card-name">{card.name}</strong>
        <button
          type="button"
          className="plugin-card-star"
          aria-pressed={card.favorite}
          aria-label={fill(pick(lang, card.favorite ? cardTexts.unfavorite : cardTexts.favorite), name)}
          onClick={(event) => (event.stopPropagation(), actions.toggleFavorite(card))}
        >
          {card.favorite ? '★' : '☆'}
        </button>
        <button
          type="button"
          className="plugin-card-add"
          aria-label={fill(pick(lang, cardTexts.addToChain), name)}
          title={pick(lang, cardTexts.addToChainTitle)}
          onClick={(event) => (event.stopPropagation(), actions.addToChain(card))}
        >
          +
        </button>
      </div>
      <div className="plugin-card-maker">{card.maker || pick(lang, cardTexts.unknownCreator)}</div>
    </article>
  );
}
