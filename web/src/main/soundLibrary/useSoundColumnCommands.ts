// The column commands of the sound library: automatic column widths on or off, and the reset.
import { useCommandHandler } from '../../design-shell/commands/CommandProvider';
import type { SoundColumnLayout } from './useSoundColumnLayout';

export function useSoundColumnCommands(layout: Pick<SoundColumnLayout, 'soundAutoResize' | 'setSoundAutoResize' | 'resetSoundColumns'>, active: boolean): void {
  const isActive = () => active;
  useCommandHandler('sounds.columns.toggleAutoResize', { run: () => layout.setSoundAutoResize(!layout.soundAutoResize), active: isActive });
  useCommandHandler('sounds.columns.reset', { run: () => layout.resetSoundColumns(), active: isActive });
}
