// The modal that sends a short report to the maker's feedback service through the native
// `send_feedback` command. Nothing but the kind, subject and message travels.
import { useEffect, useId, useRef, useState, type FormEvent } from 'react';
import { Icon, useModalDialog } from '../design-shell';
import { sendFeedback, useLang, type FeedbackKind, type MessageKey } from '../desktopShell';
import { showToast } from './useToastMessage';

const kinds: ReadonlyArray<{ kind: FeedbackKind; label: MessageKey; icon: string }> = [
  { kind: 'bug', label: 'feedbackBug', icon: 'bug' },
  { kind: 'feature', label: 'feedbackFeature', icon: 'lightBulb' },
  { kind: 'general', label: 'feedbackGeneral', icon: 'speechBubble' },
];

/** The dictionary text for a failed send: only an unconfigured service has its own. */
export function feedbackErrorKey(error: unknown): MessageKey {
  return String(error instanceof Error ? error.message : error).includes('FEEDBACK_UNAVAILABLE') ? 'feedbackUnavailable' : 'feedbackFailed';
}

export interface FeedbackDialogProps {
  onClose: () => void;
  /** The preferences overlay is open: the dialog shows above it. */
  overPreferences?: boolean;
}

export function FeedbackDialog({ onClose, overPreferences = false }: FeedbackDialogProps) {
  const { t } = useLang();
  const titleId = useId();
  const [kind, setKind] = useState<FeedbackKind>('general');
  const [subject, setSubject] = useState('');
  const [message, setMessage] = useState('');
  const [sending, setSending] = useState(false);
  const [error, setError] = useState('');
  const latestClose = useRef(onClose);
  latestClose.current = onClose;
  // A send outlives a dialog closed while it was out; its answer must not touch a dialog opened since.
  const open = useRef(false);
  useEffect(() => {
    open.current = true;
    return () => {
      open.current = false;
    };
  }, []);

  // Escape anywhere in the window closes the dialog, and only the dialog.
  useModalDialog(() => latestClose.current());

  const trimmedSubject = subject.trim();
  const trimmedMessage = message.trim();
  const canSend = trimmedSubject !== '' && trimmedMessage !== '' && !sending;

  const onSubmit = async (event: FormEvent) => {
    event.preventDefault();
    if (!canSend) return;
    setSending(true);
    setError('');
    try {
      await sendFeedback(kind, trimmedSubject, trimmedMessage);
      showToast(t('feedbackThanks'));
      if (open.current) latestClose.current();
    } catch (failure) {
      if (open.current) setError(t(feedbackErrorKey(failure)));
    } finally {
      if (open.current) setSending(false);
    }
  };

  return (
    <div className={`ds-modal-layer ds-feedback-layer${overPreferences ? ' over-preferences' : ''}`}>
      <button type="button" className="ds-modal-scrim" aria-label={t('feedbackClose')} onClick={onClose} />
      <form className="ds-feedback-card" role="dialog" aria-modal="true" aria-labelledby={titleId} onSubmit={onSubmit}>
        <header className="ds-feedback-header">
          <div>
            <h2 id={titleId}>{t('feedbackTitle')}</h2>
            <p>{t('feedbackPrivacy')}</p>
          </div>
          <button type="button" className="ds-icon-button" aria-label={t('feedbackClose')} onClick={onClose}>
            <Icon name="close" />
          </button>
        </header>
        <div className="ds-feedback-kinds" role="group" aria-label={t('feedbackType')}>
          {kinds.map((option) => (
            <button key={option.kind} type="button" aria-pressed={kind === option.kind} className={kind === option.kind ? 'active' : undefined} onClick={() => setKind(option.kind)}>
              <Icon name={option.icon} />
              <span>{t(option.label)}</span>
            </button>
          ))}
        </div>
        <label className="ds-feedback-field">
          <span>{t('feedbackSubject')}</span>
          <input autoFocus value={subject} placeholder={t('feedbackSubjectPlaceholder')} onChange={(event) => setSubject(event.target.value)} />
        </label>
        <label className="ds-feedback-field">
          <span>{t('feedbackMessage')}</span>
          <textarea value={message} placeholder={t('feedbackMessagePlaceholder')} onChange={(event) => setMessage(event.target.value)} />
        </label>
        {error !== '' && (
          <p className="ds-feedback-error" role="alert">
            {error}
          </p>
        )}
        <footer className="ds-feedback-footer">
          <button type="button" className="ds-feedback-cancel" onClick={onClose}>
            {t('cancel')}
          </button>
          <button type="submit" className="ds-feedback-send" disabled={!canSend}>
            <Icon name="paperPlane" />
            <span>{t(sending ? 'feedbackSending' : 'feedbackSend')}</span>
          </button>
        </footer>
      </form>
    </div>
  );
}
