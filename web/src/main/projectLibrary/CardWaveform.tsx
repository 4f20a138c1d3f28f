// A gallery card's small waveform: loaded only once the card comes near the visible area while the
// module is active; a fixed placeholder wave for projects without a preview.
import { useRef } from 'react';
import { useNearScrollArea } from '../../design-shell/useNearScrollArea';
import { cardWaveformPath, cardWaveformPoints } from './cardWaveform';
import { hasProjectPreview, projectPreviewVersion } from './projectEntry';
import { useProjectWaveform } from './projectLibraryQueries';
import type { ProjectEntry } from './projectLibraryTypes';

const placeholderPath =
  'M0,50 C60,30 90,70 150,50 S240,20 300,50 S390,80 450,50 S540,25 600,50 S690,75 750,50 S840,30 900,50 S970,60 1000,50 L1000,52 C940,62 900,72 840,52 S720,28 660,52 S540,78 480,52 S360,22 300,52 S180,70 120,52 S30,40 0,52 Z';

/** Within 240 px above or below the gallery's visible area; 1 % of the card in it counts. */
const nearView = { marginPx: 240, threshold: 0.01 };

export function CardWaveform({ entry, active }: { entry: ProjectEntry; active: boolean }) {
  const withPreview = hasProjectPreview(entry);
  const ref = useRef<HTMLDivElement>(null);
  const near = useNearScrollArea(ref, active && withPreview, nearView);
  const waveform = useProjectWaveform(entry.previewAudioPath, cardWaveformPoints, projectPreviewVersion(entry), withPreview && near && active);
  if (!withPreview) {
    return (
      <div className="project-card-wave" data-state="placeholder">
        <svg viewBox="0 0 1000 100" preserveAspectRatio="none" aria-hidden="true">
          <path d={placeholderPath} />
        </svg>
      </div>
    );
  }
  const path = waveform.data ? cardWaveformPath(waveform.data.peaks) : null;
  const state = !near ? 'deferred' : waveform.isError ? 'error' : waveform.isPending ? 'loading' : path ? 'ready' : 'empty';
  return (
    <div ref={ref} className="project-card-wave" data-state={state}>
      <svg viewBox="0 0 1000 100" preserveAspectRatio="none" aria-hidden="true">
        <line x1="0" y1="50" x2="1000" y2="50" className="project-card-baseline" />
        {path && <path d={path} />}
      </svg>
    </div>
  );
}
