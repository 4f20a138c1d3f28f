// The chat's composition commands (zoom, undo and redo, play and stop, import to REAPER), acting
// on this editor while it is the current one.
import { useCommandHandler } from '../../commands/CommandProvider';
import { isCurrentCompositionEditor } from './currentCompositionEditor';

export interface CompositionCommandTargets {
  hasClips: boolean;
  busy: boolean;
  canUndo: boolean;
  canRedo: boolean;
  canPlayPause: boolean;
  zoom: (step: 'increase' | 'decrease' | 'reset') => void;
  revision: (direction: 'undo' | 'redo') => void;
  playPause: () => void;
  send: () => void;
}

export function useCompositionCommands(editorKey: symbol, targets: CompositionCommandTargets): void {
  const active = () => isCurrentCompositionEditor(editorKey);
  useCommandHandler('chat.composition.waveform.stretchIncrease', { active, enabled: targets.hasClips, run: () => targets.zoom('increase') });
  useCommandHandler('chat.composition.waveform.stretchDecrease', { active, enabled: targets.hasClips, run: () => targets.zoom('decrease') });
  useCommandHandler('chat.composition.waveform.stretchReset', { active, enabled: targets.hasClips, run: () => targets.zoom('reset') });
  useCommandHandler('chat.composition.undo', { active, enabled: !targets.busy && targets.canUndo, run: () => targets.revision('undo') });
  useCommandHandler('chat.composition.redo', { active, enabled: !targets.busy && targets.canRedo, run: () => targets.revision('redo') });
  useCommandHandler('chat.composition.playPause', { active, enabled: targets.canPlayPause, run: targets.playPause });
  useCommandHandler('chat.composition.send', { active, enabled: !targets.busy, run: targets.send });
}
