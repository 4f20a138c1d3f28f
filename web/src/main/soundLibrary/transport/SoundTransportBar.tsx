// The transport bar above the breadcrumbs: speed with its rate, volume with its percent, and the
// reverse and mono checks. A slot on its right holds the take recorder.
import type { ReactNode } from 'react';
import { useCommandSystem } from '../../../design-shell/commands/CommandProvider';
import { speedToPlaybackRate, WaveformSlider } from '../../../design-shell/waveformView';
import { useLang } from '../../../desktopShell';
import type { SoundTransport } from './useSoundTransportPlayer';
import './SoundTransportBar.css';

export function SoundTransportBar({ transport, children }: { transport: SoundTransport; children?: ReactNode }) {
  const { executeCommand } = useCommandSystem();
  const { t } = useLang();
  return (
    <div className="sound-transport-bar">
      <span className="sound-transport-control">
        <WaveformSlider label="Speed" value={transport.speed} defaultValue={50} onChange={transport.setSpeed} onCommit={transport.commitSpeed} />
        <span className="sound-transport-value">{`${speedToPlaybackRate(transport.speed).toFixed(1)}x`}</span>
      </span>
      <span className="sound-transport-control">
        <WaveformSlider label="Volume" value={transport.volume} defaultValue={100} onChange={transport.setVolume} onCommit={transport.commitVolume} />
        <span className="sound-transport-value">{`${Math.round(transport.volume)}%`}</span>
      </span>
      <label className="sound-transport-check">
        <input type="checkbox" checked={transport.reverse} onChange={() => void executeCommand('sounds.preview.toggleReverse')} />
        {t('reverse')}
      </label>
      <label className="sound-transport-check">
        <input type="checkbox" checked={transport.mono} onChange={() => void executeCommand('sounds.preview.toggleMono')} />
        {t('mono')}
      </label>
      <span className="sound-transport-bar-end">{children}</span>
    </div>
  );
}
