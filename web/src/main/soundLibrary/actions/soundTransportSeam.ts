// What the sound actions need from the transport, the find-similar runner and the take recorder.
// The page fills it from those parts; until then the idle seam keeps their commands disabled.
import type { SelectionTransferRequest, TransferRenderOptions } from '../../../design-shell/transfer';
import type { SoundRow } from '../soundRow';

export interface FindSimilarSeam {
  source: 'app' | 'daw';
  /** A find-similar run of the active tab is in flight. */
  running: boolean;
  findSelected: (row: SoundRow) => void;
  searchCurrentSource: () => void;
  toggleSource: () => void;
}

export interface RecorderSeam {
  canToggle: () => boolean;
  toggle: () => void;
  canCancel: () => boolean;
  cancel: () => void;
  canPreviewTake: () => boolean;
  previewTake: () => void;
  canFindSimilar: () => boolean;
  findSimilar: () => void;
}

export interface SoundTransportSeam {
  /** Previews the row when auto-play is on. */
  queueAutoPlay: (row: SoundRow) => void;
  /** The selected sound changed: the waveform selection starts over for it. */
  onSoundChanged: (row: SoundRow) => void;
  /** Mono, reverse or a channel subset applies to sends and drags. */
  fullSoundVariantEnabled: boolean;
  renderOptions: TransferRenderOptions;
  /** The waveform selection to spot instead of the rows, if any. */
  waveformSelection: SelectionTransferRequest | null;
  findSimilar: FindSimilarSeam | null;
  recorder: RecorderSeam | null;
}

export const idleSoundTransport: SoundTransportSeam = {
  queueAutoPlay: () => {},
  onSoundChanged: () => {},
  fullSoundVariantEnabled: false,
  renderOptions: {},
  waveformSelection: null,
  findSimilar: null,
  recorder: null,
};
