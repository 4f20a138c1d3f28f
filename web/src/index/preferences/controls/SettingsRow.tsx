// One row of a preferences tab: a title and a description on the left, the control on the right.
import type { ReactNode } from 'react';

export interface SettingsRowProps {
  title: ReactNode;
  description?: ReactNode;
  children: ReactNode;
}

export function SettingsRow({ title, description, children }: SettingsRowProps) {
  return (
    <div className="pref-row">
      <div className="pref-row-text">
        <div className="pref-row-title">{title}</div>
        {description !== undefined && <div className="pref-row-desc">{description}</div>}
      </div>
      <div className="pref-row-control">{children}</div>
    </div>
  );
}
