import { useState, type CSSProperties, type ReactNode } from 'react';
import { accentCssVariables, readAppearance, type Appearance } from './appearance';

export interface AppFrameProps {
  children: ReactNode;
  className?: string;
  /** The appearance to show; without it, the stored appearance as read at mount. */
  appearance?: Appearance;
}

/** The shell root (a `main` element) a page renders into: carries theme and density as attributes, the accent inline. */
export function AppFrame({ children, className, appearance }: AppFrameProps) {
  const [stored] = useState(readAppearance);
  const { theme, accent, density } = appearance ?? stored;
  const style = accent === null ? undefined : (accentCssVariables(accent) as CSSProperties);
  return (
    <main className={className ? `design-shell ${className}` : 'design-shell'} data-theme={theme} data-density={density} style={style}>
      {children}
    </main>
  );
}
