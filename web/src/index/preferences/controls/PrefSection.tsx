// A tab's section: its title (with an optional pill or other extra beside it), its description,
// then the content.
import type { ReactNode } from 'react';

export interface PrefSectionProps {
  title: ReactNode;
  description?: ReactNode;
  aside?: ReactNode;
  children?: ReactNode;
}

export function PrefSection({ title, description, aside, children }: PrefSectionProps) {
  return (
    <section className="pref-section">
      <div className="pref-section-head">
        <h3>{title}</h3>
        {aside}
      </div>
      {description !== undefined && <p className="pref-section-desc preferences-lead">{description}</p>}
      {children}
    </section>
  );
}
