// A clip's waveform: the used part of its source, loaded once the clip comes near the visible
// area of the thread, drawn as unavailable (a dashed centre line) when it cannot be loaded.
import { useEffect, useRef, useState } from 'react';
import { waveformPathWidth, waveformPointsForDuration, waveformSvgPath } from '../../sound';
import { useNearScrollArea } from '../../useNearScrollArea';
import type { CompositionClip } from '../chatTypes';
import { loadClipWaveform, type ClipWaveformSource } from './clipWaveformCache';
import { compositionTimelineConstants as limits } from './compositionTimelineConstants';

export function clipWaveformSource(clip: CompositionClip): ClipWaveformSource {
  const fitted = (clip.temporalPlan !== undefined && clip.temporalPlan !== null) || (clip.durationFit !== undefined && clip.durationFit !== null);
  return fitted && typeof clip.path === 'string' && clip.path !== '' ? { kind: 'project', path: clip.path } : { kind: 'asset', assetId: clip.assetId };
}

type Drawn = { state: 'loading' } | { state: 'ready'; path: string } | { state: 'unavailable' };

export function ClipWaveform({ clip, sourceDuration }: { clip: CompositionClip; sourceDuration: number }) {
  const element = useRef<SVGSVGElement>(null);
  // Near the visible part of the chat thread that scrolls it (the timeline around the clip scrolls
  // only sideways): 280 px above or below the thread's edges.
  const near = useNearScrollArea(element, true, { marginPx: limits.waveformMarginPx });
  const [drawn, setDrawn] = useState<Drawn>({ state: 'loading' });
  const source = clipWaveformSource(clip);
  const sourceKey = source.kind === 'project' ? source.path : String(source.assetId);
  const points = waveformPointsForDuration(sourceDuration);
  const alive = useRef(true);
  useEffect(() => () => void (alive.current = false), []);

  useEffect(() => {
    if (!near) return;
    let current = true;
    setDrawn({ state: 'loading' });
    loadClipWaveform(source, points).then(
      (waveform) => current && alive.current && setDrawn({ state: 'ready', path: waveformSvgPath(waveform.peaks, 50, 42) }),
      () => current && alive.current && setDrawn({ state: 'unavailable' }),
    );
    return () => {
      current = false;
    };
  }, [near, source.kind, sourceKey, points]);

  const total = sourceDuration > 0 ? sourceDuration : 1;
  const from = ((clip.sourceIn ?? 0) / total) * waveformPathWidth;
  const width = Math.max(1, (((clip.sourceOut ?? 0) - (clip.sourceIn ?? 0)) / total) * waveformPathWidth);
  return (
    <svg ref={element} className="ct-clip-waveform" data-waveform={drawn.state} viewBox={`${from.toFixed(2)} 0 ${width.toFixed(2)} 100`} preserveAspectRatio="none" aria-hidden="true">
      {drawn.state === 'ready' ? <path d={drawn.path} /> : null}
      {drawn.state === 'unavailable' ? <line x1={from} x2={from + width} y1={50} y2={50} className="ct-clip-waveform-missing" /> : null}
    </svg>
  );
}
