import { Icon } from './Icon';

export interface IconButtonProps {
  name: string;
  label: string;
  disabled?: boolean;
  onClick?: () => void;
}

/** A button showing only an icon; the label is its accessible name. */
export function IconButton({ disabled, label, name, onClick }: IconButtonProps) {
  return (
    <button type="button" className="ds-icon-button" aria-label={label} disabled={disabled} onClick={onClick}>
      <Icon name={name} />
    </button>
  );
}
