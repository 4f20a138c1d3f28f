// The product word at the top of the sidebar: a click turns it once, a double click (or the "+")
// opens the separate chat window.
import { useEffect, useRef, type KeyboardEvent } from 'react';
import { useLang } from '../desktopShell';
import { applyHoverTilt, resetHoverTilt } from './hoverTilt';

const flipDelayMs = 260;

function prefersReducedMotion(): boolean {
  return typeof window.matchMedia === 'function' && window.matchMedia('(prefers-reduced-motion: reduce)').matches;
}

export function BrandMark({ showHint, onQuickChat }: { showHint: boolean; onQuickChat: () => void }) {
  const { t } = useLang();
  const cardRef = useRef<HTMLDivElement>(null);
  const faceRef = useRef<HTMLSpanElement>(null);
  const wordRef = useRef<HTMLSpanElement>(null);
  const clickTimer = useRef<ReturnType<typeof setTimeout>>();
  const running = useRef<Animation[]>([]);

  const stopAnimations = () => {
    running.current.splice(0).forEach((animation) => animation.cancel());
  };
  useEffect(
    () => () => {
      clearTimeout(clickTimer.current);
      stopAnimations();
    },
    [],
  );

  const flip = () => {
    const card = cardRef.current;
    const face = faceRef.current;
    if (!card || !face || typeof card.animate !== 'function' || prefersReducedMotion()) return;
    running.current.push(
      card.animate([{ transform: 'rotateY(0deg)' }, { transform: 'rotateY(360deg)' }], { duration: 1300, easing: 'cubic-bezier(.2,.8,.2,1)' }),
      face.animate([{ '--brand-sweep': '-25%' }, { '--brand-sweep': '125%' }] as Keyframe[], { duration: 1000, delay: 250, easing: 'ease-out' }),
    );
  };

  const onClick = (event: React.MouseEvent) => {
    if (event.detail === 0) return;
    stopAnimations();
    clearTimeout(clickTimer.current);
    if (event.detail >= 2) return;
    clickTimer.current = setTimeout(flip, flipDelayMs);
  };
  const onDoubleClick = () => {
    clearTimeout(clickTimer.current);
    onQuickChat();
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== 'Enter' && event.key !== ' ') return;
    event.preventDefault();
    onQuickChat();
  };

  return (
    <div className="ds-brand-row">
      <button type="button" className="ds-brand" aria-label={t('brandHint')} title={t('brandHint')} onClick={onClick} onDoubleClick={onDoubleClick} onKeyDown={onKeyDown}>
        <span className="ds-brand-stage">
          <span ref={cardRef} className="ds-brand-card">
            {/* The light follows the pointer within the word itself, not the wider button. */}
            <span
              ref={wordRef}
              className="ds-brand-word"
              onPointerMove={(event) => wordRef.current && applyHoverTilt(wordRef.current, event)}
              onPointerLeave={() => wordRef.current && resetHoverTilt(wordRef.current)}
            >
              <span className="ds-brand-depth" aria-hidden="true">
                Quillarby
              </span>
              <span ref={faceRef} className="ds-brand-face">
                Quillarby
              </span>
            </span>
          </span>
        </span>
      </button>
      <button type="button" className="ds-brand-chat" aria-label={t('brandQuickChat')} title={t('brandQuickChat')} onClick={onQuickChat}>
        +
      </button>
      {showHint && <span className="ds-brand-hint">{t('brandGestureHint')}</span>}
    </div>
  );
}
