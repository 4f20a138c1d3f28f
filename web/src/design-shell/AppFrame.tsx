import type { CSSProperties, ReactNode } from 'react';
import { accentCssVariables } from './appearance';
import { useAppliedAppearance } from './useAppliedAppearance';

/** The shell root every workbench page renders into: carries the applied theme, density and accent. */
export function AppFrame({ children, className }: { children: ReactNode; className?: string }) {
  const { theme, accent, density } = useAppliedAppearance();
  const style = accent === null ? undefined : (accentCssVariables(accent) as CSSProperties);
  return (
    <div className={className ? `design-shell ${className}` : 'design-shell'} data-theme={theme} data-density={density} style={style}>
      {children}
    </div>
  );
}
