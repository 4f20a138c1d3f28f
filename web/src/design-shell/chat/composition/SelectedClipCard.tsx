// The card of the selected clip: solo play, mute, what it is and where, candidate switching and
// the refine prompt.
import { useEffect, useRef, type PointerEvent as ReactPointerEvent } from 'react';
import { Icon } from '../../Icon';
import type { CompositionClip } from '../chatTypes';
import { CompositionFloatingPanel } from './CompositionFloatingPanel';
import { compositionText, roleLabel, type CompositionLanguage } from './compositionTexts';

export interface SelectedClipCardProps {
  clip: CompositionClip;
  start: number;
  length: number;
  candidateCount: number;
  playing: boolean;
  muted: boolean;
  busy: boolean;
  dragging: boolean;
  lang: CompositionLanguage;
  refineText: string | null;
  onPlay: () => void;
  onMute: () => void;
  onCycle: (direction: 1 | -1) => void;
  onOpenRefine: () => void;
  onRefineText: (text: string) => void;
  onCloseRefine: () => void;
  onFindAgain: () => void;
  onPlayHover: (hovering: boolean) => void;
  onCardPointerDown: (event: ReactPointerEvent<HTMLDivElement>) => void;
}

function SpeakerIcon({ muted }: { muted: boolean }) {
  return (
    <svg className="ds-icon" viewBox="0 0 24 24" aria-hidden="true">
      <path d="M4 9h4l5-4v14l-5-4H4z" />
      {muted ? <path d="M16 9l5 6M21 9l-5 6" /> : <path d="M16.5 8.5a5 5 0 0 1 0 7" />}
    </svg>
  );
}

export function SelectedClipCard(props: SelectedClipCardProps) {
  const { clip, lang } = props;
  const cardRef = useRef<HTMLDivElement | null>(null);
  const promptRef = useRef<HTMLTextAreaElement | null>(null);
  const promptOpen = props.refineText !== null;
  useEffect(() => {
    if (promptOpen) promptRef.current?.focus();
  }, [promptOpen]);
  const role = roleLabel(clip.layerRole ?? clip.role ?? compositionText('clipRole', lang), clip.bandIntent, lang);
  const canCycle = props.candidateCount >= 2 && !props.busy;
  const text = props.refineText ?? '';
  return (
    <div ref={cardRef} className={`ct-card${props.dragging ? ' is-dragging' : ''}`} data-selected-clip={clip.id} onPointerDown={props.onCardPointerDown}>
      <button
        type="button"
        className="ct-card-button"
        aria-label={`${compositionText('play', lang)} ${clip.name ?? ''}`.trim()}
        aria-pressed={props.playing}
        onClick={props.onPlay}
        onPointerEnter={() => props.onPlayHover(true)}
        onPointerLeave={() => props.onPlayHover(false)}
        onFocus={() => props.onPlayHover(true)}
        onBlur={() => props.onPlayHover(false)}
      >
        <Icon name={props.playing ? 'pause' : 'play'} />
      </button>
      <button type="button" className="ct-card-button" aria-label={compositionText(props.muted ? 'unmute' : 'mute', lang)} aria-pressed={props.muted} onClick={props.onMute}>
        <SpeakerIcon muted={props.muted} />
      </button>
      <div className="ct-card-text">
        <span className="ct-card-name">{clip.name ?? `#${clip.assetId}`}</span>
        <span className="ct-card-meta">
          @{props.start.toFixed(2)}s · {role}
        </span>
        <span className="ct-card-meta">
          {props.candidateCount} {compositionText('candidates', lang)} · {props.length.toFixed(2)}s
        </span>
      </div>
      <button type="button" className="ct-card-button" aria-label={compositionText('previousCandidate', lang)} disabled={!canCycle} onClick={() => props.onCycle(-1)}>
        ‹
      </button>
      <button type="button" className="ct-card-button" aria-label={compositionText('nextCandidate', lang)} disabled={!canCycle} onClick={() => props.onCycle(1)}>
        ›
      </button>
      <button type="button" className="ct-card-button" aria-label={compositionText('promptTitle', lang)} aria-expanded={promptOpen} onClick={props.onOpenRefine}>
        +
      </button>
      {promptOpen ? (
        <CompositionFloatingPanel cardRef={cardRef} label={compositionText('promptTitle', lang)} onClose={props.onCloseRefine}>
          <div className="ct-prompt-head">
            <span>{compositionText('promptTitle', lang)}</span>
            <button type="button" className="ct-card-button" aria-label={compositionText('close', lang)} onClick={props.onCloseRefine}>
              ×
            </button>
          </div>
          <textarea ref={promptRef} className="ct-prompt-text" value={text} placeholder={compositionText('promptPlaceholder', lang)} onChange={(event) => props.onRefineText(event.target.value)} />
          <div className="ct-prompt-actions">
            <button type="button" onClick={props.onCloseRefine}>
              {compositionText('cancel', lang)}
            </button>
            <button type="button" className="is-primary" disabled={text.trim() === '' || props.busy} onClick={props.onFindAgain}>
              {compositionText('findAgain', lang)}
            </button>
          </div>
        </CompositionFloatingPanel>
      ) : null}
    </div>
  );
}
