// The waveform panel wired to the transport: the selected sound's waveform view with its artwork,
// the selection's transfer to REAPER, and the hidden clock element of the transport.
import { useCommandSystem } from '../../../design-shell/commands/CommandProvider';
import { SoundImage } from '../artwork/SoundImage';
import type { SoundSendOut } from '../sendOut/useSoundSendOut';
import type { SoundRow } from '../soundRow';
import type { SoundTransport } from './useSoundTransportPlayer';
import { WaveformActivityView } from './WaveformActivityView';

export interface SoundWavePanelProps {
  active: boolean;
  transport: SoundTransport;
  sound: SoundRow | null;
  /** The page's one DAW transfer, shared with the row actions. */
  sendOut: SoundSendOut;
}

export function SoundWavePanel({ active, transport, sound, sendOut }: SoundWavePanelProps) {
  const { executeCommand } = useCommandSystem();
  const { controller, state } = transport;
  const request = transport.soundSelectionTransferRequest;
  const spot = () => {
    if (request) void sendOut.spotSelection(request);
  };
  const transfer = request
    ? {
        phase: sendOut.phase,
        onSpot: spot,
        handle: {
          busy: sendOut.phase !== 'idle',
          onDragStart: () => void sendOut.dragSelection(request),
          onKeyboardTransfer: spot,
        },
      }
    : null;
  return (
    <div className="sound-wave-slot">
      {/* The transport's clock: muted and without a source; the sidecar plays. */}
      <audio key={sound?.id ?? 'none'} ref={transport.clockElementRef} muted preload="none" hidden />
      <WaveformActivityView
        active={active}
        name={sound?.name ?? ''}
        artwork={
          sound ? (
            <SoundImage
              variant="waveform"
              alt={sound.name}
              assetId={sound.id}
              artworkKey={sound.artworkKey}
              hasArtwork={sound.hasArtwork}
              onActivate={() => void executeCommand('sounds.artwork.openSelected')}
            />
          ) : null
        }
        timeText={transport.timeText}
        durationText={transport.durationText}
        playing={state.playing}
        phase={state.phase}
        playheadRef={transport.playheadRef}
        lanes={transport.lanes}
        chosenLaneIds={transport.chosenLaneIds}
        channelLock={transport.channelLock}
        loading={transport.waveformLoading}
        error={transport.waveformError}
        durationSeconds={transport.durationSeconds}
        selection={state.selection}
        loop={state.loop}
        reverse={transport.reverse}
        transfer={transfer}
        selectionSeconds={request ? request.endSeconds - request.startSeconds : 0}
        onStop={() => controller.stop()}
        onSeek={(percent, withAudio) => controller.seekPercent(percent, withAudio)}
        onSelectionChange={(selection) => controller.setSelection(selection)}
        onSelectionCommit={(selection) => controller.commitSelection(selection)}
        onToggleLoop={() => controller.toggleLoop()}
        onSkip={(seconds) => controller.skip(seconds)}
        onToggleLane={transport.toggleLane}
        onToggleLock={transport.toggleChannelLock}
      />
    </div>
  );
}
