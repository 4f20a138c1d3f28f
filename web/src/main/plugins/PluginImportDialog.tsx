// The chain import dialog: the target, the entries with their outcome, and the confirm button
// that sends the import, or checks a pending one with the same request id.
import { useEffect, useRef } from 'react';
import { useModalDialog } from '../../design-shell/modalDialogs';
import { useLang } from '../../desktopShell';
import type { PluginImportResult, PluginImportTarget } from './pluginTypes';
import { dialogTexts, fill, pick } from './pluginTexts';

export interface PluginImportDialogProps {
  target: PluginImportTarget | null;
  error: string | null;
  result: PluginImportResult | null;
  entries: Array<{ id: string; name: string; status?: string; error?: string | null }>;
  busy: boolean;
  hasPending: boolean;
  onClose: () => void;
  onConfirm: () => void;
  onConfirmTargetAgain: () => void;
}

export function PluginImportDialog({ target, error, result, entries, busy, hasPending, onClose, onConfirm, onConfirmTargetAgain }: PluginImportDialogProps) {
  const { lang } = useLang();
  const dialog = useRef<HTMLDialogElement>(null);
  useEffect(() => {
    const element = dialog.current;
    if (element && !element.open) {
      try {
        element.showModal();
      } catch {
        element.setAttribute('open', '');
      }
    }
    return () => element?.close?.();
  }, []);
  // Escape closes the dialog alone (not while the import is sent); the browser's commands stay
  // still behind it.
  useModalDialog(() => {
    if (!busy) onClose();
  }, dialog);
  const titleId = 'plugin-import-title';
  const confirmLabel = busy ? dialogTexts.importing : hasPending ? dialogTexts.check : dialogTexts.importCount;
  const showConfirm = !result || result.status === 'unknown';

  return (
    <dialog
      ref={dialog}
      className="plugin-import-dialog"
      aria-labelledby={titleId}
      onCancel={(event) => {
        event.preventDefault();
        if (!busy) onClose();
      }}
    >
      <header>
        <h2 id={titleId}>{pick(lang, dialogTexts.title)}</h2>
        <button type="button" aria-label={pick(lang, dialogTexts.close)} onClick={() => !busy && onClose()}>
          ×
        </button>
      </header>
      {target ? (
        <div className="plugin-import-target">
          <strong>{target.projectName || pick(lang, dialogTexts.unsaved)}</strong>
          <span>{target.kind === 'item' ? `Item · ${target.itemName || target.trackName}` : target.trackName}</span>
          <small>{pick(lang, dialogTexts.note)}</small>
        </div>
      ) : !error ? (
        <p>{pick(lang, dialogTexts.reading)}</p>
      ) : null}
      <ol className="plugin-import-entries">
        {entries.map((entry, index) => (
          <li key={`${index}:${entry.id}`}>
            <span>{entry.name}</span>
            {entry.status && entry.status !== 'pending' ? (
              <em data-status={entry.status === 'inserted' ? 'inserted' : 'failed'}>
                {entry.status === 'inserted' ? pick(lang, dialogTexts.inserted) : entry.error || pick(lang, dialogTexts.notInserted)}
              </em>
            ) : null}
          </li>
        ))}
      </ol>
      {error ? <p role="alert">{error}</p> : null}
      {result?.message ? <p className="plugin-import-message">{result.message}</p> : null}
      <footer>
        <button type="button" onClick={() => !busy && onClose()}>
          {pick(lang, dialogTexts.close)}
        </button>
        {!target && error && !hasPending ? (
          <button type="button" onClick={onConfirmTargetAgain}>
            {pick(lang, dialogTexts.confirmAgain)}
          </button>
        ) : null}
        {showConfirm ? (
          <button type="button" className="is-primary" disabled={!target || busy} onClick={onConfirm}>
            {fill(pick(lang, confirmLabel), { count: entries.length })}
          </button>
        ) : null}
      </footer>
    </dialog>
  );
}
