// A panel floating beside a card, outside the thread's scrolling: placed on the page's design
// shell element at a fixed position, following resizes and scrolling, closed by Escape, a press
// outside panel and card, or the card leaving the thread.
import { useLayoutEffect, useRef, useState, type ReactNode, type RefObject } from 'react';
import { createPortal } from 'react-dom';
import { cardInBounds, panelBounds, placeFloatingPanel, type Box, type PanelPlacement } from './floatingPanelPlacement';

const boxOf = (element: Element): Box => {
  const rect = element.getBoundingClientRect();
  return { left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom };
};

export interface CompositionFloatingPanelProps {
  cardRef: RefObject<HTMLElement | null>;
  label: string;
  onClose: () => void;
  children: ReactNode;
}

export function CompositionFloatingPanel({ cardRef, label, onClose, children }: CompositionFloatingPanelProps) {
  const panelRef = useRef<HTMLDivElement | null>(null);
  const [placement, setPlacement] = useState<PanelPlacement | null>(null);
  const closeRef = useRef(onClose);
  closeRef.current = onClose;

  useLayoutEffect(() => {
    const place = () => {
      const card = cardRef.current;
      if (!card || !card.isConnected) {
        closeRef.current();
        return;
      }
      const thread = card.closest('[data-chat-thread]');
      const bounds = panelBounds(thread ? boxOf(thread) : null, { width: window.innerWidth, height: window.innerHeight });
      const cardBox = boxOf(card);
      if (!cardInBounds(cardBox, bounds)) {
        closeRef.current();
        return;
      }
      setPlacement(placeFloatingPanel(cardBox, bounds, panelRef.current?.scrollHeight ?? 0));
    };
    const pressOutside = (event: PointerEvent) => {
      const target = event.target instanceof Node ? event.target : null;
      if (target && (panelRef.current?.contains(target) || cardRef.current?.contains(target))) return;
      closeRef.current();
    };
    const escape = (event: KeyboardEvent) => {
      if (event.key === 'Escape') closeRef.current();
    };
    place();
    window.addEventListener('resize', place);
    window.addEventListener('scroll', place, true);
    document.addEventListener('pointerdown', pressOutside, true);
    document.addEventListener('keydown', escape);
    return () => {
      window.removeEventListener('resize', place);
      window.removeEventListener('scroll', place, true);
      document.removeEventListener('pointerdown', pressOutside, true);
      document.removeEventListener('keydown', escape);
    };
  }, [cardRef]);

  const host = document.querySelector('.design-shell') ?? document.body;
  const style = placement
    ? { position: 'fixed' as const, left: placement.left, width: placement.width, top: placement.top, bottom: placement.bottom === undefined ? undefined : window.innerHeight - placement.bottom, maxHeight: placement.maxHeight }
    : { position: 'fixed' as const, visibility: 'hidden' as const };
  return createPortal(
    <div ref={panelRef} className="ct-floating-panel" role="dialog" aria-label={label} data-side={placement?.side} style={style}>
      {children}
    </div>,
    host,
  );
}
