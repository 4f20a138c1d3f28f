import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { SidecarLifecycleEvent } from '../desktopShell';
import {
  initialSidecarHealth,
  startSidecarHealthMonitor,
  type SidecarHealthDependencies,
  type SidecarHealthState,
} from './sidecarHealthMonitor';

type Answer<T> = { value: T } | { error: Error };

/** Dependencies whose answers the test sets; each call is counted. */
function fakeSidecar() {
  let endpoint: Answer<unknown> = { value: { port: 1 } };
  let health: Answer<{ ok?: unknown; bridge?: { ready?: unknown; status?: unknown } }> = { value: { ok: true, bridge: { ready: true, status: 'connected' } } };
  let ai: Answer<{ ready: boolean; status: string }> = { value: { ready: true, status: 'ready' } };
  let lifecycle: ((event: SidecarLifecycleEvent) => void) | null = null;
  const answer = <T>(a: Answer<T>) => ('error' in a ? Promise.reject(a.error) : Promise.resolve(a.value));
  const deps = {
    ensureEndpoint: vi.fn(() => answer(endpoint)),
    fetchHealth: vi.fn(() => answer(health)),
    fetchAiHealth: vi.fn(() => answer(ai)),
    resetEndpoint: vi.fn(),
    listenLifecycle: vi.fn(async (callback: (event: SidecarLifecycleEvent) => void) => {
      lifecycle = callback;
      return () => {
        lifecycle = null;
      };
    }),
  } satisfies SidecarHealthDependencies;
  return {
    deps,
    setEndpoint: (a: Answer<unknown>) => (endpoint = a),
    setHealth: (a: typeof health) => (health = a),
    setAi: (a: typeof ai) => (ai = a),
    emit: (event: SidecarLifecycleEvent) => lifecycle?.(event),
  };
}

describe('sidecar health monitor', () => {
  let states: SidecarHealthState[];
  const latest = () => states.at(-1);
  beforeEach(() => {
    vi.useFakeTimers();
    states = [];
  });
  afterEach(() => vi.useRealTimers());

  it('polls /health 2 s after each answer and the AI health 30 s after each answer', async () => {
    const sidecar = fakeSidecar();
    const stop = startSidecarHealthMonitor((s) => states.push(s), sidecar.deps);
    await vi.advanceTimersByTimeAsync(0);
    expect(latest()).toEqual({ health: 'ok', bridge: 'ok', api: 'ok', bridgeStatus: 'connected', apiStatus: 'ready' });
    expect(sidecar.deps.fetchHealth).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1999);
    expect(sidecar.deps.fetchHealth).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(sidecar.deps.fetchHealth).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(28000);
    expect(sidecar.deps.fetchHealth).toHaveBeenCalledTimes(16);
    expect(sidecar.deps.fetchAiHealth).toHaveBeenCalledTimes(2);

    stop();
    await vi.advanceTimersByTimeAsync(60000);
    expect(sidecar.deps.fetchHealth).toHaveBeenCalledTimes(16);
  });

  it.each([
    ['ok false and no bridge', { value: { ok: false } }, { health: 'error', bridge: 'error', bridgeStatus: 'unavailable', api: 'ok', apiStatus: 'ready' }],
    ['bridge not ready', { value: { ok: true, bridge: { ready: false, status: 'not_installed' } } }, { health: 'ok', bridge: 'error', bridgeStatus: 'not_installed', api: 'ok', apiStatus: 'ready' }],
    ['empty bridge status', { value: { ok: true, bridge: { ready: true, status: '' } } }, { health: 'ok', bridge: 'ok', bridgeStatus: 'unavailable', api: 'ok', apiStatus: 'ready' }],
    ['failed /health turns the API red too', { error: new Error('down') }, { health: 'error', bridge: 'error', bridgeStatus: 'unavailable', api: 'error', apiStatus: 'unavailable' }],
  ] as const)('reads %s', async (_name, healthAnswer, expected) => {
    const sidecar = fakeSidecar();
    const stop = startSidecarHealthMonitor((s) => states.push(s), sidecar.deps);
    await vi.advanceTimersByTimeAsync(0);
    sidecar.setHealth(healthAnswer);
    await vi.advanceTimersByTimeAsync(2000);
    expect(latest()).toEqual(expected);
    stop();
  });

  it('shows red dots while the sidecar cannot be found and retries discovery every 2 s', async () => {
    const sidecar = fakeSidecar();
    sidecar.setEndpoint({ error: new Error('no sidecar') });
    const stop = startSidecarHealthMonitor((s) => states.push(s), sidecar.deps);
    await vi.advanceTimersByTimeAsync(0);
    expect(latest()).toEqual({ health: 'error', bridge: 'error', api: 'error', bridgeStatus: 'unavailable', apiStatus: 'unavailable' });
    await vi.advanceTimersByTimeAsync(4000);
    expect(sidecar.deps.ensureEndpoint).toHaveBeenCalledTimes(3);
    expect(sidecar.deps.fetchHealth).not.toHaveBeenCalled();
    sidecar.setEndpoint({ value: { port: 2 } });
    await vi.advanceTimersByTimeAsync(2000);
    expect(latest()?.health).toBe('ok');
    stop();
  });

  it('after "exited" stays yellow for 2 s and drops an answer that was in flight', async () => {
    const sidecar = fakeSidecar();
    const stop = startSidecarHealthMonitor((s) => states.push(s), sidecar.deps);
    await vi.advanceTimersByTimeAsync(0);
    let release: (v: { ok: boolean }) => void = () => {};
    sidecar.deps.fetchHealth.mockImplementationOnce(() => new Promise((resolve) => (release = resolve)));
    await vi.advanceTimersByTimeAsync(2000);
    sidecar.emit('exited');
    release({ ok: false });
    await vi.advanceTimersByTimeAsync(1999);
    expect(latest()).toEqual(initialSidecarHealth);
    expect(sidecar.deps.resetEndpoint).toHaveBeenCalledTimes(1);
    expect(sidecar.deps.ensureEndpoint).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(sidecar.deps.ensureEndpoint).toHaveBeenCalledTimes(2);
    expect(latest()?.health).toBe('ok');

    sidecar.emit('ready');
    expect(latest()).toEqual(initialSidecarHealth);
    await vi.advanceTimersByTimeAsync(0);
    expect(sidecar.deps.ensureEndpoint).toHaveBeenCalledTimes(3);
    stop();
  });

  it('polls the AI health at once when the settings were saved', async () => {
    const sidecar = fakeSidecar();
    sidecar.setAi({ value: { ready: false, status: 'not_configured' } });
    const stop = startSidecarHealthMonitor((s) => states.push(s), sidecar.deps);
    await vi.advanceTimersByTimeAsync(0);
    expect(latest()).toMatchObject({ api: 'error', apiStatus: 'not_configured' });
    sidecar.setAi({ value: { ready: true, status: 'ready' } });
    window.dispatchEvent(new Event('quillarby:api-settings-changed'));
    await vi.advanceTimersByTimeAsync(0);
    expect(latest()).toMatchObject({ api: 'ok', apiStatus: 'ready' });
    expect(sidecar.deps.fetchAiHealth).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(30000);
    expect(sidecar.deps.fetchAiHealth).toHaveBeenCalledTimes(3);
    stop();
  });
});
