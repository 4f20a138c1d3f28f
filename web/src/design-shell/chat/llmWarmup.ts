// Warming the model up before the user sends: one warm-up at a time, at most one start per minute,
// for the whole page. Errors of a warm-up are of no interest to anyone and are dropped.
import { sidecarJson } from '../../desktopShell/sidecarApi';

export const warmupIntervalMs = 60000;

export interface WarmupThrottle {
  request(): Promise<void>;
}

export function createWarmupThrottle(warm: () => Promise<unknown>, now: () => number = () => Date.now()): WarmupThrottle {
  let inFlight: Promise<void> | null = null;
  let lastStart: number | null = null;
  return {
    request() {
      if (inFlight) return inFlight;
      const time = now();
      if (lastStart !== null && time - lastStart < warmupIntervalMs) return Promise.resolve();
      lastStart = time;
      const run = (async () => {
        try {
          await warm();
        } catch {
          // A failed warm-up only means the first turn is a little slower.
        }
      })().finally(() => {
        inFlight = null;
      });
      inFlight = run;
      return run;
    },
  };
}

const postToolCapability = () => sidecarJson<unknown>('/chat/llm/tool-capability', { method: 'POST' });

const pageWarmup = createWarmupThrottle(postToolCapability);

export const warmLlmToolCapability = (): Promise<void> => pageWarmup.request();
