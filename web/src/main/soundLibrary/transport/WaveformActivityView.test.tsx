import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useRef } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { CommandProvider, useCommandHandler } from '../../../design-shell/commands/CommandProvider';
import { LanguageProvider } from '../../../desktopShell';
import { WaveformActivityView } from './WaveformActivityView';

afterEach(cleanup);

/** The transport's play command as the player registers it: enabled only with a playable sound. */
function PlayCommand({ canPlay, run }: { canPlay: boolean; run: () => void }) {
  useCommandHandler('sounds.preview.playPause', { run, active: () => true, enabled: () => canPlay });
  return null;
}

function View({ durationSeconds, canPlay, play, onSkip, onToggleLoop }: { durationSeconds: number; canPlay: boolean; play: () => void; onSkip: (seconds: number) => void; onToggleLoop: () => void }) {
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
          lanes={[]}
          chosenLaneIds={new Set()}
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
});
