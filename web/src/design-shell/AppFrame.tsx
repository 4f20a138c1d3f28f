import type { ReactNode } from 'react';

/** The outer frame every page renders into. */
export function AppFrame({ children }: { children: ReactNode }) {
  return <div className="qb-app-frame">{children}</div>;
}
