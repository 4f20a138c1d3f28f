// One clip on its lane: the waveform of its used part, a trim handle at each edge and the move
// area between them.
import { memo, type FocusEvent, type KeyboardEvent, type PointerEvent as ReactPointerEvent } from 'react';
import type { CompositionClip } from '../chatTypes';
import type { TimingEditMode } from './clipTiming';
import { ClipWaveform } from './ClipWaveform';
import { compositionText, type CompositionLanguage } from './compositionTexts';
import { compositionTimelineConstants as limits } from './compositionTimelineConstants';
import type { LaidOutClip } from './layoutCompositionClips';
import { clipBoxPercent } from './timelineViewport';

export interface ClipViewState {
  selected: boolean;
  playing: boolean;
  muted: boolean;
  editing: boolean;
}

/** Handlers shared by every clip (stable, so a zoom or another clip's change redraws no clip). */
export interface ClipHandlers {
  onPress: (event: ReactPointerEvent<HTMLElement>, clip: CompositionClip, mode: TimingEditMode) => void;
  onKey: (event: KeyboardEvent<HTMLElement>, clip: CompositionClip, mode: TimingEditMode) => void;
  onFocus: (event: FocusEvent<HTMLElement>, clip: CompositionClip) => void;
  onHover: (clip: CompositionClip, hovering: boolean) => void;
}

export interface CompositionClipViewProps {
  laid: LaidOutClip;
  leadSeconds: number;
  viewport: number;
  sourceDuration: number;
  selected: boolean;
  playing: boolean;
  muted: boolean;
  editing: boolean;
  lang: CompositionLanguage;
  handlers: ClipHandlers;
}

export const clipTooltip = (name: string, start: number, length: number): string => `${name} @ ${start.toFixed(2)}s · ${length.toFixed(2)}s`;

export const CompositionClipView = memo(function CompositionClipView({ laid, leadSeconds, viewport, sourceDuration, lang, handlers, ...state }: CompositionClipViewProps) {
  const { clip } = laid;
  const onPress = (event: ReactPointerEvent<HTMLElement>, mode: TimingEditMode) => handlers.onPress(event, clip, mode);
  const onKey = (event: KeyboardEvent<HTMLElement>, mode: TimingEditMode) => handlers.onKey(event, clip, mode);
  const onFocus = (event: FocusEvent<HTMLElement>) => handlers.onFocus(event, clip);
  const onHover = (hovering: boolean) => handlers.onHover(clip, hovering);
  const box = clipBoxPercent(laid.start, laid.length, leadSeconds, viewport);
  const name = clip.name ?? `#${clip.assetId}`;
  const sourceIn = clip.sourceIn ?? 0;
  const sourceOut = clip.sourceOut ?? 0;
  const classes = ['ct-clip', state.selected && 'is-selected', state.playing && 'is-playing', state.muted && 'is-muted', state.editing && 'is-editing'].filter(Boolean).join(' ');
  const handle = (mode: 'trim-start' | 'trim-end') => {
    const start = mode === 'trim-start';
    return (
      <span
        className={`ct-clip-handle ${start ? 'is-start' : 'is-end'}`}
        role="slider"
        tabIndex={0}
        aria-label={compositionText(start ? 'trimStartHandle' : 'trimEndHandle', lang)}
        aria-valuemin={start ? 0 : Number((sourceIn + limits.minimumClipSeconds).toFixed(2))}
        aria-valuemax={start ? Number((sourceOut - limits.minimumClipSeconds).toFixed(2)) : Number(sourceDuration.toFixed(2))}
        aria-valuenow={Number((start ? sourceIn : sourceOut).toFixed(2))}
        aria-valuetext={`${(start ? sourceIn : sourceOut).toFixed(2)}s`}
        onPointerDown={(event) => onPress(event, mode)}
        onKeyDown={(event) => onKey(event, mode)}
        onFocus={onFocus}
      />
    );
  };
  return (
    <div
      className={classes}
      data-clip-id={clip.id}
      style={{ left: `${box.left}%`, width: `${box.width}%`, minWidth: limits.minimumClipWidthPx }}
      title={clipTooltip(name, laid.start, laid.length)}
      onPointerEnter={() => onHover(true)}
      onPointerLeave={() => onHover(false)}
    >
      <ClipWaveform clip={clip} sourceDuration={sourceDuration} />
      {handle('trim-start')}
      <span
        className="ct-clip-move"
        role="button"
        tabIndex={0}
        aria-label={`${compositionText('moveHandle', lang)}: ${name}`}
        aria-pressed={state.selected}
        onPointerDown={(event) => onPress(event, 'move')}
        onKeyDown={(event) => onKey(event, 'move')}
        onFocus={onFocus}
      />
      {handle('trim-end')}
    </div>
  );
});
