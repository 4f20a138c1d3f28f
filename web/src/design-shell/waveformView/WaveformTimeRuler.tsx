// The time ruler above a waveform: ticks with clock labels, hidden from assistive technology and
// swallowing presses, so a press on it never starts a selection.
import { useMemo } from 'react';
import { rulerTicks } from './rulerTicks';

export function WaveformTimeRuler({ durationSeconds }: { durationSeconds: number }) {
  const ticks = useMemo(() => rulerTicks(durationSeconds), [durationSeconds]);
  return (
    <div className="wave-time-ruler" aria-hidden="true" onPointerDown={(event) => event.stopPropagation()}>
      {ticks.map((tick) => (
        <span key={`${tick.edge}-${tick.seconds}`} className={`wave-time-tick ${tick.edge}`} style={{ left: `${tick.percent}%` }}>
          <span className={`wave-time-label ${tick.edge}`}>{tick.label}</span>
        </span>
      ))}
    </div>
  );
}
