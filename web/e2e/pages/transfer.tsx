// Test-only page: the waveform view parts around one sound's selection (ruler, lanes, selection
// with its transfer handle, the spot button, sliders), wired to the DAW transfer hook against the
// stand-in sidecar (the drag handle drags the rendered clip out through the host's drag-out); and `window.transferProbe`, the transfer requests with plain results.
// `?asset=<id>&duration=<s>&channels=<n>` name the sound.
import { useState } from 'react';
import { createRoot } from 'react-dom/client';
import { bridgeErrorMessage } from '../../src/design-shell/sound/bridgeErrorMessage';
import type { Selection } from '../../src/design-shell/sound/previewRanges';
import { listenPageEvent, pageEvents } from '../../src/desktopShell/pageEvents';
import {
  renderSelectionClip,
  startAssetPointerDrag,
  renderSoundForTransfer,
  spotSelectionToReaper,
  useDawTransfer,
  type SelectionTransferRequest,
  type TransferRenderOptions,
} from '../../src/design-shell/transfer';
import { buildChannelLanes, SelectionTransferControl, WaveformSlider, WaveformTimeRuler, WaveSelection } from '../../src/design-shell/waveformView';
import { spotSoundsToReaper, type SpotSoundsRequest } from '../../src/main/soundLibrary/soundLibraryApi';
import '../../src/design-shell/design-shell.css';

const params = new URLSearchParams(window.location.search);
const assetId = Number(params.get('asset') ?? '1');
const duration = Number(params.get('duration') ?? '9');
const channelCount = Number(params.get('channels') ?? '2');
const spotFallback = 'Could not spot the selected clip to REAPER.';

interface PlainFailure {
  message: string;
  status?: unknown;
  code?: unknown;
  en: string;
  zh: string;
}

type Outcome<T> = { ok: true; value: T } | { ok: false; failure: PlainFailure };

async function outcome<T>(run: () => Promise<T>): Promise<Outcome<T>> {
  try {
    return { ok: true, value: await run() };
  } catch (failure) {
    const fields = failure as { status?: unknown; code?: unknown };
    return {
      ok: false,
      failure: {
        message: failure instanceof Error ? failure.message : String(failure),
        status: fields?.status,
        code: fields?.code,
        en: bridgeErrorMessage(failure, 'en', spotFallback),
        zh: bridgeErrorMessage(failure, 'zh', spotFallback),
      },
    };
  }
}

const dragEvents: string[] = [];
for (const name of [pageEvents.assetDragStart, pageEvents.assetPointerDragMove, pageEvents.assetPointerDrop, pageEvents.assetDragEnd] as const) {
  listenPageEvent(name, () => dragEvents.push(name));
}

const transferProbe = {
  dragEvents: () => [...dragEvents],
  renderSound: (id: number, options: TransferRenderOptions) => outcome(() => renderSoundForTransfer(id, options)),
  renderSelection: (request: SelectionTransferRequest) => outcome(() => renderSelectionClip(request)),
  spotSelection: (request: SelectionTransferRequest) => outcome(() => spotSelectionToReaper(request)),
  spotSounds: (request: SpotSoundsRequest) => outcome(() => spotSoundsToReaper(request)),
};

declare global {
  interface Window {
    transferProbe?: typeof transferProbe;
  }
}

// Two made-up lanes of peaks, so the lanes have something to draw.
const points = 160;
const peaks = Array.from({ length: channelCount }, (_, c) =>
  Array.from({ length: points }, (_, i) => Math.abs(Math.sin(i / (9 + c * 4))) * (0.35 + 0.6 * Math.abs(Math.sin(i / 37)))),
);

function LanePath({ values }: { values: ArrayLike<number> }) {
  const list = Array.from(values);
  const top = list.map((v, i) => `${(i / (list.length - 1)) * 1000},${50 - v * 44}`);
  const bottom = list.map((v, i) => `${(i / (list.length - 1)) * 1000},${50 + v * 44}`).reverse();
  return (
    <svg viewBox="0 0 1000 100" preserveAspectRatio="none" style={{ width: '100%', height: '100%', display: 'block' }}>
      <polygon points={[...top, ...bottom].join(' ')} fill="var(--ds-text-2)" />
    </svg>
  );
}

function Probe() {
  const [selection, setSelection] = useState<Selection>({ start: 30, end: 55 });
  const [stretch, setStretch] = useState(1);
  const [volume, setVolume] = useState(70);
  const [speed, setSpeed] = useState(50);
  const [status, setStatus] = useState('');
  const transfer = useDawTransfer();
  const lanes = buildChannelLanes(peaks, null, channelCount);
  const request = (): SelectionTransferRequest => ({
    assetId,
    startSeconds: (selection.start / 100) * duration,
    endSeconds: (selection.end / 100) * duration,
  });
  const dragOut = () => {
    transfer.dragToExternalApp(request()).then(
      ({ clip, outcome }) => setStatus(`Dragged ${clip.path.split('/').pop() ?? ''}: ${outcome}`),
      (failure: unknown) => setStatus(failure instanceof Error ? failure.message : String(failure)),
    );
  };
  const spot = () => {
    transfer.spotToReaper(request()).then(
      (answer) => setStatus(`Spotted the ${Number(answer.clip.duration ?? 0).toFixed(2)}s selection to REAPER.`),
      (failure: unknown) => setStatus(bridgeErrorMessage(failure, 'en', spotFallback)),
    );
  };
  return (
    <div className="design-shell" data-theme="dark" style={{ display: 'block', height: 'auto', padding: 24, width: 760 }}>
      <div style={{ position: 'relative', marginLeft: 36 }}>
        <WaveformTimeRuler durationSeconds={duration} />
      </div>
      <div style={{ display: 'flex' }}>
        <div style={{ width: 36, display: 'flex', flexDirection: 'column' }}>
          {lanes.map((lane) => (
            <div key={lane.id} className="lane-label" style={{ flex: 1, display: 'grid', placeItems: 'center', fontSize: 11, color: 'var(--ds-text-2)' }}>
              {lane.label}
            </div>
          ))}
        </div>
        <div className="probe-wave" style={{ position: 'relative', flex: 1, height: 150, background: 'var(--ds-panel)', borderRadius: 6 }}>
          {lanes.map((lane) => (
            <div key={lane.id} style={{ height: `${100 / lanes.length}%` }}>
              <LanePath values={lane.peaks} />
            </div>
          ))}
          <WaveSelection
            selection={selection}
            onChange={setSelection}
            onCommit={setSelection}
            handleTitles={{ start: 'Selection start', end: 'Selection end' }}
            stretch={{ value: stretch, max: 4, onChange: setStretch, onCommit: setStretch }}
            transfer={{ busy: transfer.phase !== 'idle', onDragStart: dragOut, onKeyboardTransfer: spot, title: 'Drag the selection out' }}
          />
        </div>
      </div>
      <div style={{ display: 'flex', alignItems: 'center', gap: 18, marginTop: 12, marginLeft: 36, color: 'var(--ds-text-2)', fontSize: 12 }}>
        <SelectionTransferControl durationSeconds={((selection.end - selection.start) / 100) * duration} phase={transfer.phase} onSpot={spot} />
        <span>Volume</span>
        <WaveformSlider value={volume} defaultValue={70} onChange={setVolume} onCommit={setVolume} label="Volume" />
        <span>Speed</span>
        <WaveformSlider value={speed} defaultValue={50} onChange={setSpeed} onCommit={setSpeed} label="Speed" />
        <span className="probe-stretch">×{stretch.toFixed(2)}</span>
      </div>
      <div
        className="probe-row"
        style={{ margin: '14px 0 0 36px', padding: '7px 10px', borderRadius: 6, background: 'var(--ds-panel)', color: 'var(--ds-text)', fontSize: 12.5, width: 240 }}
        onPointerDown={(event) => startAssetPointerDrag(event, { kind: 'sound-assets', assets: [{ id: assetId, name: 'marked three.wav' }] })}
      >
        marked three.wav
      </div>
      <div className="probe-status" role="status" style={{ marginTop: 10, marginLeft: 36, minHeight: 18, color: 'var(--ds-text)', fontSize: 12 }}>
        {status}
      </div>
    </div>
  );
}

window.transferProbe = transferProbe;
const root = document.getElementById('root');
if (root) createRoot(root).render(<Probe />);
