// Watches the sidecar for the status footer: finds it, polls /health 2 s after each answer and the
// AI health 30 s after each answer, and starts over on the host's sidecar lifecycle events.
import {
  ensureSidecarEndpoint,
  listenPageEvent,
  listenSidecarLifecycle,
  pageEvents,
  resetSidecarEndpoint,
  sidecarJson,
  type SidecarLifecycleEvent,
} from '../desktopShell';
import { fetchAiHealth, type AiHealth } from '../design-shell';

export type HealthLight = 'waiting' | 'ok' | 'error';

export interface SidecarHealthState {
  health: HealthLight;
  bridge: HealthLight;
  api: HealthLight;
  bridgeStatus: string;
  apiStatus: string;
}

export const initialSidecarHealth: Readonly<SidecarHealthState> = {
  health: 'waiting',
  bridge: 'waiting',
  api: 'waiting',
  bridgeStatus: 'checking',
  apiStatus: 'checking',
};

const unreachable: SidecarHealthState = { health: 'error', bridge: 'error', api: 'error', bridgeStatus: 'unavailable', apiStatus: 'unavailable' };

export const healthPollDelayMs = 2000;
export const aiPollDelayMs = 30000;
export const discoveryRetryDelayMs = 2000;

interface HealthAnswer {
  ok?: unknown;
  bridge?: { ready?: unknown; status?: unknown } | null;
}

export interface SidecarHealthDependencies {
  ensureEndpoint: () => Promise<unknown>;
  fetchHealth: () => Promise<HealthAnswer>;
  fetchAiHealth: () => Promise<AiHealth>;
  resetEndpoint: () => void;
  listenLifecycle: (callback: (event: SidecarLifecycleEvent) => void) => Promise<() => void>;
}

export const defaultHealthDependencies: SidecarHealthDependencies = {
  ensureEndpoint: ensureSidecarEndpoint,
  fetchHealth: () => sidecarJson<HealthAnswer>('/health'),
  fetchAiHealth,
  resetEndpoint: resetSidecarEndpoint,
  listenLifecycle: listenSidecarLifecycle,
};

/** The footer's reading of a /health answer; the API fields stay as they were. */
export function readHealthAnswer(answer: HealthAnswer, previous: SidecarHealthState): SidecarHealthState {
  const bridge = answer.bridge !== null && typeof answer.bridge === 'object' ? answer.bridge : undefined;
  const status = typeof bridge?.status === 'string' && bridge.status !== '' ? bridge.status : 'unavailable';
  return {
    ...previous,
    health: answer.ok === true ? 'ok' : 'error',
    bridge: bridge?.ready === true ? 'ok' : 'error',
    bridgeStatus: status,
  };
}

type TimerName = 'health' | 'ai' | 'discovery';

/** Starts the monitor; `onChange` gets every new state. Returns the stop function. */
export function startSidecarHealthMonitor(
  onChange: (state: SidecarHealthState) => void,
  deps: SidecarHealthDependencies = defaultHealthDependencies,
): () => void {
  let state: SidecarHealthState = { ...initialSidecarHealth };
  let epoch = 0;
  let stopped = false;
  const timers = new Map<TimerName, ReturnType<typeof setTimeout>>();

  const update = (next: SidecarHealthState) => {
    state = next;
    onChange(state);
  };
  const cancel = (name: TimerName) => {
    const timer = timers.get(name);
    if (timer !== undefined) clearTimeout(timer);
    timers.delete(name);
  };
  const schedule = (name: TimerName, delay: number, run: () => void) => {
    cancel(name);
    timers.set(
      name,
      setTimeout(() => {
        timers.delete(name);
        run();
      }, delay),
    );
  };
  /** Runs `step` and hands its outcome to `finish` unless the monitor stopped or restarted meanwhile. */
  const guarded = <T>(step: () => Promise<T>, finish: (outcome: { ok: true; value: T } | { ok: false }) => void) => {
    const started = epoch;
    Promise.resolve().then(step).then(
      (value) => {
        if (!stopped && epoch === started) finish({ ok: true, value });
      },
      () => {
        if (!stopped && epoch === started) finish({ ok: false });
      },
    );
  };

  const pollHealth = () =>
    guarded(deps.fetchHealth, (outcome) => {
      update(outcome.ok ? readHealthAnswer(outcome.value ?? {}, state) : { ...unreachable });
      schedule('health', healthPollDelayMs, pollHealth);
    });

  const pollAi = () =>
    guarded(deps.fetchAiHealth, (outcome) => {
      update(
        outcome.ok
          ? { ...state, api: outcome.value?.ready === true ? 'ok' : 'error', apiStatus: String(outcome.value?.status ?? 'unavailable') }
          : { ...state, api: 'error', apiStatus: 'unavailable' },
      );
      schedule('ai', aiPollDelayMs, pollAi);
    });

  const discover = () =>
    guarded(deps.ensureEndpoint, (outcome) => {
      if (outcome.ok) {
        pollHealth();
        pollAi();
        return;
      }
      update({ ...unreachable });
      schedule('discovery', discoveryRetryDelayMs, discover);
    });

  const onSettingsSaved = () => {
    if (stopped) return;
    cancel('ai');
    pollAi();
  };

  const onLifecycle = (event: SidecarLifecycleEvent) => {
    if (stopped) return;
    epoch += 1;
    deps.resetEndpoint();
    (['health', 'ai', 'discovery'] as const).forEach(cancel);
    update({ ...initialSidecarHealth });
    if (event === 'ready') discover();
    else schedule('discovery', discoveryRetryDelayMs, discover);
  };

  let unsubscribe: (() => void) | null = null;
  deps.listenLifecycle(onLifecycle).then(
    (stop) => {
      if (stopped) stop();
      else unsubscribe = stop;
    },
    (error: unknown) => console.warn('Could not subscribe to sidecar lifecycle', error),
  );
  const stopSettingsListener = listenPageEvent(pageEvents.apiSettingsChanged, onSettingsSaved);
  discover();

  return () => {
    stopped = true;
    unsubscribe?.();
    stopSettingsListener();
    (['health', 'ai', 'discovery'] as const).forEach(cancel);
  };
}
