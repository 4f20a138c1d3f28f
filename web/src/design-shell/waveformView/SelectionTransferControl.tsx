// The hint beside a waveform selection (how to drag it out, or what the transfer is doing) and the
// button that spots the selection into REAPER.
import { useLang } from '../../desktopShell/LanguageProvider';
import type { TransferPhase } from '../transfer/useDawTransfer';

export function selectionTransferHint(phase: TransferPhase, durationSeconds: number, lang: string): string {
  const zh = lang === 'zh';
  if (phase === 'rendering') return zh ? '正在准备片段…' : 'Preparing clip…';
  if (phase === 'dragging') return zh ? '拖动到 REAPER' : 'Drag to REAPER';
  const duration = (Number.isFinite(durationSeconds) ? durationSeconds : 0).toFixed(2);
  return zh ? `选区 ${duration} 秒 · 拖动上方手柄` : `${duration}s selection · drag the top handle`;
}

export interface SelectionTransferControlProps {
  durationSeconds: number;
  phase: TransferPhase;
  onSpot: () => void;
}

export function SelectionTransferControl({ durationSeconds, phase, onSpot }: SelectionTransferControlProps) {
  const { lang } = useLang();
  return (
    <div className="selection-transfer-group">
      <span className="selection-transfer-hint">
        <svg className="selection-transfer-arrow" viewBox="0 0 24 24" aria-hidden="true">
          <path d="M12 19V5M6 11l6-6 6 6" />
        </svg>
        <span>{selectionTransferHint(phase, durationSeconds, lang)}</span>
      </span>
      <button
        type="button"
        className="selection-spot-button"
        title="Spot clip"
        aria-label="Spot clip"
        aria-busy={phase === 'spotting'}
        disabled={phase !== 'idle'}
        onClick={onSpot}
      >
        <svg viewBox="0 0 24 24" aria-hidden="true">
          <path d="M5 12h11M12 7l5 5-5 5M20 5v14" />
        </svg>
      </button>
    </div>
  );
}
