// A confirmation card over the learning tab's own area (the tab blurred behind it). Escape
// anywhere (it goes no further: the preferences stay open) or a press on the backdrop cancels
// unless an action runs; the focus starts on the given button.
import { useEffect, useRef, type ReactNode } from 'react';
import { useModalDialog } from '../../../design-shell/modalDialogs';

export interface LearningConfirmDialogProps {
  title: string;
  danger?: boolean;
  children?: ReactNode;
  cancelLabel: string;
  confirmLabel: string;
  confirmDisabled: boolean;
  busy: boolean;
  /** Whether the focus starts on Cancel instead of the confirm button. */
  focusCancel: boolean;
  onCancel: () => void;
  onConfirm: () => void;
}

export function LearningConfirmDialog(props: LearningConfirmDialogProps) {
  const { title, danger = false, children, cancelLabel, confirmLabel, confirmDisabled, busy, focusCancel, onCancel, onConfirm } = props;
  const cancelRef = useRef<HTMLButtonElement>(null);
  const confirmRef = useRef<HTMLButtonElement>(null);
  const dialog = useRef<HTMLDivElement>(null);
  useModalDialog(() => {
    if (!busy) onCancel();
  }, dialog);

  // Once no action runs (the buttons are enabled), the focus goes to its button.
  useEffect(() => {
    if (!busy) (focusCancel ? cancelRef : confirmRef).current?.focus();
  }, [focusCancel, busy]);

  return (
    <div
      className="learning-dialog-backdrop"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget && !busy) onCancel();
      }}
    >
      <div ref={dialog} className="learning-dialog" role="alertdialog" aria-modal="true" aria-label={title}>
        <h4>
          {danger && (
            <span className="learning-danger-icon" aria-hidden="true">
              ⚠
            </span>
          )}
          {title}
        </h4>
        {children}
        <div className="learning-dialog-buttons">
          <button ref={cancelRef} type="button" className="pref-button" disabled={busy} onClick={onCancel}>
            {cancelLabel}
          </button>
          <button ref={confirmRef} type="button" className={`pref-button ${danger ? 'danger' : 'accent'}`} disabled={confirmDisabled || busy} onClick={onConfirm}>
            {confirmLabel}
          </button>
        </div>
      </div>
    </div>
  );
}
