// The `X-Request-ID` of a sidecar request: a random UUID where the page offers one, else the time
// in milliseconds and random hexadecimal digits.

export interface RequestIdSources {
  randomUUID?: () => string;
  now: () => number;
  random: () => number;
}

function platformRandomUUID(): (() => string) | undefined {
  const platformCrypto = globalThis.crypto as Crypto | undefined;
  return typeof platformCrypto?.randomUUID === 'function' ? () => platformCrypto.randomUUID() : undefined;
}

export const platformRequestIdSources = (): RequestIdSources => ({
  randomUUID: platformRandomUUID(),
  now: () => Date.now(),
  random: () => Math.random(),
});

export function makeRequestId(sources: RequestIdSources = platformRequestIdSources()): string {
  if (sources.randomUUID) return sources.randomUUID();
  const hexFraction = sources.random().toString(16).replace(/^0\./, '');
  return `${sources.now()}-${hexFraction}`;
}
