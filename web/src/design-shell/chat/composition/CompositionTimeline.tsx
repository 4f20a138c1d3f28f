// The scrolling timeline: one lane per layout lane with its clips, and the scale row below.
import { forwardRef } from 'react';
import type { CompositionClip } from '../chatTypes';
import { clipSourceDuration } from './clipTiming';
import { CompositionClipView, type ClipHandlers, type ClipViewState } from './CompositionClipView';
import { compositionText, type CompositionLanguage } from './compositionTexts';
import type { CompositionLayout } from './layoutCompositionClips';
import { contentWidthPercent, scaleMarks } from './timelineViewport';

export interface CompositionTimelineProps {
  layout: CompositionLayout;
  layered: boolean;
  leadSeconds: number;
  viewport: number;
  baseViewport: number;
  zoom: number;
  lang: CompositionLanguage;
  zoomShortcut: string;
  clipState: (clip: CompositionClip) => ClipViewState;
  handlers: ClipHandlers;
}

export const CompositionTimeline = forwardRef<HTMLDivElement, CompositionTimelineProps>(function CompositionTimeline(props, scrollRef) {
  const { layout, layered, leadSeconds, viewport, baseViewport, zoom, lang } = props;
  const lanes = Array.from({ length: layout.laneCount }, (_, lane) => layout.clips.filter((entry) => entry.lane === lane));
  const scale = scaleMarks(leadSeconds, viewport);
  const laneWord = compositionText(layered ? 'layersWord' : 'lanesWord', lang);
  const label = `${layout.laneCount} ${laneWord}. ${compositionText('timelineHelp', lang)} ${compositionText('zoomLabel', lang)}${props.zoomShortcut ? ` (${props.zoomShortcut})` : ''}`;
  return (
    <div ref={scrollRef} className="ct-timeline" tabIndex={0} title={compositionText('zoomTitle', lang)} aria-label={label} data-timeline-zoom={zoom}>
      <div className="ct-timeline-content" style={{ width: `${contentWidthPercent(zoom, viewport, baseViewport)}%` }}>
        {lanes.map((clips, lane) => (
          <div className="ct-lane" key={lane} data-lane={lane}>
            {clips.map((laid) => (
              <CompositionClipView
                key={laid.clip.id}
                laid={laid}
                leadSeconds={leadSeconds}
                viewport={viewport}
                sourceDuration={clipSourceDuration(laid.clip)}
                {...props.clipState(laid.clip)}
                lang={lang}
                handlers={props.handlers}
              />
            ))}
          </div>
        ))}
        <div className="ct-scale" aria-hidden="true">
          <span className="ct-scale-zero" style={{ left: `${scale.zeroPercent}%` }}>
            00:00.0
          </span>
          <span className="ct-scale-end">{scale.endLabel}</span>
        </div>
      </div>
    </div>
  );
});
