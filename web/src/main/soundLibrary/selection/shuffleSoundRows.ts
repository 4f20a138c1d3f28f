// Reproducible shuffles of result rows: the same seed always gives the same order.

const mask31 = 0x7fffffff;
const modulus = 2147483647n;

/** The multiplier drawn from the seed by a 32-bit xorshift step, always odd and below 2^31. */
export function shuffleMultiplier(seed: number): number {
  let r = seed & mask31;
  if (r === 0) r = 1;
  r ^= (r << 13) & mask31;
  r ^= r >>> 17;
  r ^= (r << 5) & mask31;
  return (r & mask31) | 1;
}

interface ShuffleKey<Row> {
  row: Row;
  id: bigint;
  key: bigint;
}

/**
 * Orders the rows by (numeric id × multiplier + seed) mod 2147483647 ascending, computed exactly;
 * ties go by id ascending. Rows keep their objects; the input is not changed.
 */
export function shuffleSoundRows<Row extends { id: string }>(rows: readonly Row[], seed: number): Row[] {
  const multiplier = BigInt(shuffleMultiplier(seed));
  const offset = BigInt(Math.trunc(seed));
  const keyed: Array<ShuffleKey<Row>> = rows.map((row) => {
    const id = numericId(row.id);
    let key = (id * multiplier + offset) % modulus;
    if (key < 0n) key += modulus;
    return { row, id, key };
  });
  keyed.sort((a, b) => (a.key !== b.key ? (a.key < b.key ? -1 : 1) : a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
  return keyed.map((entry) => entry.row);
}

function numericId(id: string): bigint {
  return /^-?\d+$/.test(id.trim()) ? BigInt(id.trim()) : 0n;
}

/** A random 31-bit seed from the platform's cryptographic generator, else the current time. */
export function randomShuffleSeed(): number {
  let value = 0;
  try {
    const buffer = new Uint32Array(1);
    globalThis.crypto?.getRandomValues(buffer);
    value = buffer[0] ?? 0;
  } catch {
    value = 0;
  }
  if (value === 0) value = Date.now();
  return value & mask31;
}
