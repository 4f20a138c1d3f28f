// Nearest-rank percentile of a list of numbers: the smallest value with at least q of the values at
// or below it (q from 0 to 1). NaN for an empty list.
export const percentile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length === 0 ? Number.NaN : sorted[Math.max(0, Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1))];
};
