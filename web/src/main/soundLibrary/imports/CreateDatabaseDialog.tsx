// The new-database dialog: one name, OK and Cancel.
import { useId, useState, type FormEvent } from 'react';
import { useModalDialog } from '../../../design-shell';
import { useLang } from '../../../desktopShell';
import './imports.css';

export interface CreateDatabaseDialogProps {
  creating: boolean;
  onConfirm: (name: string) => void;
  onClose: () => void;
}

export function CreateDatabaseDialog({ creating, onConfirm, onClose }: CreateDatabaseDialogProps) {
  const { t } = useLang();
  const [name, setName] = useState('');
  const titleId = useId();
  const fieldId = useId();
  const trimmed = name.trim();
  useModalDialog(onClose);
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (trimmed !== '' && !creating) onConfirm(trimmed);
  };
  return (
    <div className="ds-modal-layer create-database-layer">
      <button type="button" className="ds-modal-scrim" aria-label="Close create database" onClick={onClose} />
      <form className="create-database-card" role="dialog" aria-modal="true" aria-labelledby={titleId} onSubmit={submit}>
        <h2 id={titleId}>{t('createDbTitle')}</h2>
        <label htmlFor={fieldId}>{t('dbName')}</label>
        <input id={fieldId} autoFocus value={name} placeholder={t('dbNamePlaceholder')} onChange={(event) => setName(event.target.value)} />
        <div className="create-database-actions">
          <button type="button" onClick={onClose}>
            {t('cancel')}
          </button>
          <button type="submit" disabled={trimmed === '' || creating}>
            {t('ok')}
          </button>
        </div>
      </form>
    </div>
  );
}
