// Small readers for records that arrive from the sidecar or from stored JSON: they never throw and
// answer a fallback for anything of another type.

export type JsonRecord = Record<string, unknown>;

/** A plain object (not a list, not null). */
export const isRecord = (value: unknown): value is JsonRecord =>
  value !== null && typeof value === 'object' && !Array.isArray(value);

/** The value when it is a plain object, else an empty one. */
export const asRecord = (value: unknown): JsonRecord => (isRecord(value) ? value : {});

/** The text trimmed, or '' for anything that is not a text. */
export const trimmedText = (value: unknown): string => (typeof value === 'string' ? value.trim() : '');

/** The first non-empty trimmed text among the values, else ''. */
export const firstText = (...values: unknown[]): string => {
  for (const value of values) {
    const text = trimmedText(value);
    if (text) return text;
  }
  return '';
};

/** Trimmed, lower-cased, every "-" turned into "_". */
export const normalized = (value: unknown): string => trimmedText(value).toLowerCase().replace(/-/g, '_');

/** The value when it is a finite number, else null. Numeric texts do not count. */
export const finiteNumber = (value: unknown): number | null =>
  typeof value === 'number' && Number.isFinite(value) ? value : null;

/** The value when it is a finite number above 0, else null. */
export const positiveNumber = (value: unknown): number | null => {
  const number = finiteNumber(value);
  return number !== null && number > 0 ? number : null;
};

/** The first of the values that is a finite number above 0, else null. */
export const firstPositive = (...values: unknown[]): number | null => {
  for (const value of values) {
    const number = positiveNumber(value);
    if (number !== null) return number;
  }
  return null;
};

/** A JSON text parsed, or an object taken as it is; anything else (or invalid JSON) is empty. */
export const recordFromJsonOrObject = (value: unknown): JsonRecord => {
  if (isRecord(value)) return value;
  if (typeof value !== 'string') return {};
  try {
    return asRecord(JSON.parse(value) as unknown);
  } catch {
    return {};
  }
};
