import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { useRef } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { CommandProvider, useCommandHandler } from '../../../design-shell/commands/CommandProvider';
import { buildChannelLanes, type ChannelLane } from '../../../design-shell/waveformView';
import { LanguageProvider } from '../../../desktopShell';
import { WaveformActivityView } from './WaveformActivityView';

afterEach(cleanup);

/** The transport's play command as the player registers it: enabled only with a playable sound. */
function PlayCommand({ canPlay, run }: { canPlay: boolean; run: () => void }) {
  useCommandHandler('sounds.preview.playPause', { run, active: () => true, enabled: () => canPlay });
  return null;
}

interface ViewProps {
  durationSeconds: number;
  canPlay: boolean;
  play: () => void;
  onSkip: (seconds: number) => void;
  onToggleLoop: () => void;
  lanes?: ChannelLane[];
}

function View({ durationSeconds, canPlay, play, onSkip, onToggleLoop, lanes = [] }: ViewProps) {
  const playheadRef = useRef<HTMLDivElement | null>(null);
  return (
    <LanguageProvider>
      <CommandProvider activeModule="sound_library" preferencesOpen={false}>
        <PlayCommand canPlay={canPlay} run={play} />
        <WaveformActivityView
          active
          name="Rain.wav"
          artwork={null}
          timeText="00:00.00"
          durationText="00:10.00"
          playing={false}
          phase="stopped"
          playheadRef={playheadRef}
          lanes={lanes}
          chosenLaneIds={new Set(lanes.map((lane) => lane.id))}
          channelLock={false}
          loading={false}
          error={false}
          durationSeconds={durationSeconds}
          selection={null}
          loop={false}
          reverse={false}
          transfer={null}
          selectionSeconds={0}
          onStop={() => {}}
          onSeek={() => {}}
          onSelectionChange={() => {}}
          onSelectionCommit={() => {}}
          onToggleLoop={onToggleLoop}
          onSkip={onSkip}
          onToggleLane={() => {}}
          onToggleLock={() => {}}
        />
      </CommandProvider>
    </LanguageProvider>
  );
}

describe('the waveform transport buttons', () => {
  it.each([
    ['a playable sound of known length', 10, true, { play: 1, skips: [-5, 5], loops: 1 }],
    ['no playable sound and no length: their commands are disabled, so are they', 0, false, { play: 0, skips: [], loops: 1 }],
  ])('run their commands for %s', async (_name, durationSeconds, canPlay, expected) => {
    const play = vi.fn();
    const onSkip = vi.fn();
    const onToggleLoop = vi.fn();
    render(<View durationSeconds={durationSeconds} canPlay={canPlay} play={play} onSkip={onSkip} onToggleLoop={onToggleLoop} />);
    for (const name of ['Play', 'Rewind 5 seconds', 'Fast forward 5 seconds', 'Loop']) fireEvent.click(screen.getByRole('button', { name }));
    await Promise.resolve();
    expect({ play: play.mock.calls.length, skips: onSkip.mock.calls.map(([seconds]) => seconds), loops: onToggleLoop.mock.calls.length }).toEqual(expected);
  });

  it.each([
    ['a mono sound', [new Float32Array([0.5])], ['M']],
    ['a stereo sound', [new Float32Array([0.5]), new Float32Array([0.2])], ['L', 'R']],
  ])('show one chip per lane and the channel lock for %s; the activity toggle runs its command', (_name, channels, chips) => {
    render(<View durationSeconds={1} canPlay play={() => {}} onSkip={() => {}} onToggleLoop={() => {}} lanes={buildChannelLanes(channels, new Float32Array([0.5]), channels.length, null)} />);
    expect(Array.from(document.querySelectorAll('.sound-lane-chip'), (chip) => chip.textContent)).toEqual(chips);
    expect(screen.getByRole('button', { name: 'Lock channels' })).toBeTruthy();
    const activity = screen.getByRole('button', { name: 'Activity' });
    expect(activity.getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(activity);
    return waitFor(() => expect(activity.getAttribute('aria-pressed')).toBe('false'));
  });
});
