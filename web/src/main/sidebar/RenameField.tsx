import { useRef, type KeyboardEvent } from 'react';

export interface RenameFieldProps {
  value: string;
  onChange: (text: string) => void;
  onCommit: () => void;
  onCancel: () => void;
}

/** The in-place name field: Enter ends editing by blurring, Escape cancels, blurring commits. */
export function RenameField({ value, onChange, onCommit, onCancel }: RenameFieldProps) {
  const cancelled = useRef(false);
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    event.stopPropagation();
    if (event.key === 'Enter') {
      event.preventDefault();
      event.currentTarget.blur();
    } else if (event.key === 'Escape') {
      event.preventDefault();
      cancelled.current = true;
      onCancel();
    }
  };
  return (
    <input
      className="ds-tree-rename-input"
      aria-label="Name"
      autoFocus
      value={value}
      onChange={(event) => onChange(event.target.value)}
      onKeyDown={onKeyDown}
      onBlur={() => {
        if (!cancelled.current) onCommit();
      }}
      onClick={(event) => event.stopPropagation()}
      onPointerDown={(event) => event.stopPropagation()}
      onContextMenu={(event) => event.stopPropagation()}
    />
  );
}
