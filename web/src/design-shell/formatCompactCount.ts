const compact = new Intl.NumberFormat('en-US', { notation: 'compact', compactDisplay: 'short', maximumFractionDigits: 1 });

/** Counts as the UI shows them: plain below 1000, else "1.2k", "3m", ...; anything unusable is "0". */
export function formatCompactCount(value: unknown): string {
  const number = Number(value);
  const count = Number.isFinite(number) ? Math.max(0, Math.floor(number + 0.5)) : 0;
  if (count < 1000) return String(count);
  return compact.format(count).toLowerCase();
}
