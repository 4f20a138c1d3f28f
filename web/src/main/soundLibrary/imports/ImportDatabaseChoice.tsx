// Which database a drop goes into, when more than one is offered.
import { formatCompactCount } from '../../../design-shell/formatCompactCount';
import type { ImportDatabase, ImportDatabaseChoiceState } from './useSoundImport';

export interface ImportDatabaseChoiceProps {
  choice: ImportDatabaseChoiceState;
  onChoose: (database: ImportDatabase) => void;
  onCancel: () => void;
}

export function ImportDatabaseChoice({ choice, onChoose, onCancel }: ImportDatabaseChoiceProps) {
  return (
    <div className="sound-import-choice-layer">
      <div className="sound-import-choice" role="dialog" aria-modal="true" aria-label="Choose import database">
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
