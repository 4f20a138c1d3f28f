// Ids the chat pages make up themselves: the page's origin id for cross-window messages and the
// client id of each turn.

export interface IdSources {
  /** A random UUID, or null where the platform has none. */
  randomUuid: () => string | null;
  now: () => number;
  random: () => number;
}

export const platformIdSources = (): IdSources => ({
  randomUuid: () => (typeof globalThis.crypto?.randomUUID === 'function' ? globalThis.crypto.randomUUID() : null),
  now: () => Date.now(),
  random: () => Math.random(),
});

/** A random UUID, else the time in milliseconds, a hyphen and a random number. */
export const makeChatPageOriginId = (sources: IdSources = platformIdSources()): string =>
  sources.randomUuid() ?? `${sources.now()}-${sources.random()}`;

/** This page's id, drawn once when the page loads. */
export const chatPageOriginId: string = makeChatPageOriginId();

/** A random UUID, else "turn-", the time in milliseconds, "-" and random base-36 digits. */
export const newClientTurnId = (sources: IdSources = platformIdSources()): string =>
  sources.randomUuid() ?? `turn-${sources.now()}-${sources.random().toString(36).slice(2)}`;
