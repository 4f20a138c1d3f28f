// Which database a drop goes into, when more than one is offered.
import { useRef } from 'react';
import { formatCompactCount } from '../../../design-shell/formatCompactCount';
import { useModalDialog } from '../../../design-shell/modalDialogs';
import type { ImportDatabase, ImportDatabaseChoiceState } from './useSoundImport';

export interface ImportDatabaseChoiceProps {
  choice: ImportDatabaseChoiceState;
  onChoose: (database: ImportDatabase) => void;
  onCancel: () => void;
}

export function ImportDatabaseChoice({ choice, onChoose, onCancel }: ImportDatabaseChoiceProps) {
  const dialog = useRef<HTMLDivElement>(null);
  // A modal choice: the sound library's commands stay still behind it, and Escape cancels it.
  useModalDialog(onCancel, dialog);
  return (
    <div className="sound-import-choice-layer">
      <div ref={dialog} className="sound-import-choice" role="dialog" aria-modal="true" aria-label="Choose import database">
        <h2>Import "{choice.target}" to database</h2>
        <div className="sound-import-choice-list">
          {choice.databases.map((database) => (
            <button type="button" key={database.id} title={`${database.assetCount} sounds`} onClick={() => onChoose(database)}>
              <span>{database.name}</span>
              <span className="sound-import-choice-count">{formatCompactCount(database.assetCount)} sounds</span>
            </button>
          ))}
        </div>
        <button type="button" className="sound-import-choice-cancel" onClick={onCancel}>
          Cancel
        </button>
      </div>
    </div>
  );
}
