// Whole seconds since a time, refreshed every second while shown.
import { useEffect, useState } from 'react';

export function ElapsedSeconds({ since, active = true }: { since: number | null; active?: boolean }) {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (!active || since === null) return;
    setNow(Date.now());
    const timer = window.setInterval(() => setNow(Date.now()), 1000);
    return () => window.clearInterval(timer);
  }, [active, since]);
  return <>{since === null ? 0 : Math.max(0, Math.floor((now - since) / 1000))}</>;
}
