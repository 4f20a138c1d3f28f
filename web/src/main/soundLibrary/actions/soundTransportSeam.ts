// What the sound actions need from the transport and the find-similar runner; the module fills it
// from those parts. The take recorder handles its own commands.
import type { SelectionTransferRequest, TransferRenderOptions } from '../../../design-shell/transfer';
import type { SoundSendOut } from '../sendOut/useSoundSendOut';
import type { SoundRow } from '../soundRow';

export interface FindSimilarSeam {
  source: 'app' | 'daw';
  /** A find-similar run of the active tab is in flight. */
  running: boolean;
  findSelected: (row: SoundRow) => void;
  searchCurrentSource: () => void;
  toggleSource: () => void;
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
  /** The page's one DAW transfer and the sound learning's context. */
  sendOut: SoundSendOut;
  findSimilar: FindSimilarSeam | null;
}
