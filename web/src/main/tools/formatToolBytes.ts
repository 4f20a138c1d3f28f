const gib = 1024 ** 3;
const mib = 1024 ** 2;

/**
 * A byte size for the tools module: "—" without a value; GiB from 1 GiB on, else MiB; at most one
 * decimal in the number format of `locale` (the user's when absent).
 */
export function formatToolBytes(bytes: number | null | undefined, locale?: string): string {
  if (bytes === null || bytes === undefined || !Number.isFinite(bytes)) return '—';
  const [value, unit] = bytes >= gib ? [bytes / gib, 'GiB'] : [bytes / mib, 'MiB'];
  return `${value.toLocaleString(locale, { maximumFractionDigits: 1 })} ${unit}`;
}
