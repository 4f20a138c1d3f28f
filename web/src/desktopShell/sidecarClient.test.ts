import { describe, expect, it, vi } from 'vitest';
import { createSidecarClient, type SidecarClientDeps } from './sidecarClient';
import type { SidecarEndpoint } from './sidecarEndpoint';
import { ApiError, TransportError } from './sidecarErrors';

const endpointA: SidecarEndpoint = { port: 41001, token: 'token-a' };
const endpointB: SidecarEndpoint = { port: 41002, token: 'token-b' };

type HealthAnswer = number | 'network-error';

interface Rig {
  deps: Partial<SidecarClientDeps>;
  sleeps: number[];
  endpointCalls: () => number;
  healthProbes: Array<{ url: string; init: RequestInit | undefined }>;
  requests: Array<{ url: string; init: RequestInit }>;
}

/**
 * A client whose host answers `endpointAt(try)` and whose sidecar answers `/health` with
 * `healthAt(probe)`; other requests go to `request`. Sleeps resolve at once and are recorded.
 */
function rig(options: {
  endpointAt?: (attempt: number) => SidecarEndpoint | null | Error | string;
  healthAt?: (probe: number) => HealthAnswer;
  request?: (url: string, init: RequestInit) => Promise<Response>;
  randomUUID?: () => string;
}): Rig {
  const sleeps: number[] = [];
  const healthProbes: Rig['healthProbes'] = [];
  const requests: Rig['requests'] = [];
  let endpointCallCount = 0;
  const endpointAt = options.endpointAt ?? (() => endpointA);
  const healthAt = options.healthAt ?? (() => 200);
  const deps: Partial<SidecarClientDeps> = {
    fetchEndpoint: async () => {
      endpointCallCount += 1;
      const answer = endpointAt(endpointCallCount);
      if (answer instanceof Error || typeof answer === 'string') throw answer;
      return answer;
    },
    fetch: async (url, init) => {
      if (url.endsWith('/health')) {
        healthProbes.push({ url, init });
        const answer = healthAt(healthProbes.length);
        if (answer === 'network-error') throw new TypeError('Failed to fetch');
        return new Response(answer === 204 ? null : '{"ok":true}', { status: answer });
      }
      requests.push({ url, init: init ?? {} });
      return options.request ? options.request(url, init ?? {}) : new Response('{}', { status: 200 });
    },
    sleep: async (ms) => {
      sleeps.push(ms);
    },
    requestIdSources: () => ({ randomUUID: options.randomUUID, now: () => 1_700_000_000_123, random: () => 0.5 }),
  };
  return { deps, sleeps, endpointCalls: () => endpointCallCount, healthProbes, requests };
}

describe('endpoint discovery', () => {
  const cases: Array<{
    name: string;
    endpointAt: (attempt: number) => SidecarEndpoint | null | string;
    healthAt?: (probe: number) => HealthAnswer;
    result: SidecarEndpoint | string;
    hostCalls: number;
    probes: number;
    sleeps: number;
  }> = [
    { name: 'ready at the first try', endpointAt: () => endpointA, result: endpointA, hostCalls: 1, probes: 1, sleeps: 0 },
    {
      name: 'host has no endpoint for four tries (probe skipped), ready at try 5',
      endpointAt: (n) => (n < 5 ? null : endpointA),
      result: endpointA,
      hostCalls: 5,
      probes: 1,
      sleeps: 4,
    },
    {
      name: 'health answers 503 twice, then 200 at try 3',
      endpointAt: () => endpointA,
      healthAt: (n) => (n < 3 ? 503 : 200),
      result: endpointA,
      hostCalls: 3,
      probes: 3,
      sleeps: 2,
    },
    {
      name: 'a refused probe is swallowed, ready at try 2',
      endpointAt: () => endpointA,
      healthAt: (n) => (n === 1 ? 'network-error' : 204),
      result: endpointA,
      hostCalls: 2,
      probes: 2,
      sleeps: 1,
    },
    {
      name: 'ready at the 80th and last try',
      endpointAt: (n) => (n < 80 ? null : endpointA),
      result: endpointA,
      hostCalls: 80,
      probes: 1,
      sleeps: 79,
    },
    {
      name: '80 tries without an endpoint time out',
      endpointAt: () => null,
      result: 'Timed out waiting for the Quillarby sidecar.',
      hostCalls: 80,
      probes: 0,
      sleeps: 80,
    },
    {
      name: '80 tries with a sidecar that never becomes healthy time out',
      endpointAt: () => endpointA,
      healthAt: () => 503,
      result: 'Timed out waiting for the Quillarby sidecar.',
      hostCalls: 80,
      probes: 80,
      sleeps: 80,
    },
    {
      name: 'a failing host call ends discovery at once with its text',
      endpointAt: (n) => (n < 3 ? null : 'unknown command get_sidecar_endpoint'),
      result: 'unknown command get_sidecar_endpoint',
      hostCalls: 3,
      probes: 0,
      sleeps: 2,
    },
  ];

  it.each(cases)('$name', async ({ endpointAt, healthAt, result, hostCalls, probes, sleeps }) => {
    const r = rig({ endpointAt, healthAt });
    const client = createSidecarClient(r.deps);
    const discovery = client.ensureSidecarEndpoint();
    if (typeof result === 'string') {
      await discovery.then(
        () => expect.fail('discovery should fail'),
        (failure: unknown) => expect(failure instanceof Error ? failure.message : failure).toBe(result),
      );
      expect(client.currentSidecarEndpoint()).toBeNull();
      expect(client.endpointGeneration()).toBe(0);
    } else {
      await expect(discovery).resolves.toEqual(result);
      expect(client.currentSidecarEndpoint()).toEqual(result);
      expect(client.endpointGeneration()).toBe(1);
    }
    expect(r.endpointCalls()).toBe(hostCalls);
    expect(r.healthProbes).toHaveLength(probes);
    expect(r.sleeps).toEqual(Array(sleeps).fill(125));
  });

  it('probes /health on 127.0.0.1 with the bearer token only', async () => {
    const r = rig({});
    await createSidecarClient(r.deps).ensureSidecarEndpoint();
    expect(r.healthProbes).toEqual([
      { url: 'http://127.0.0.1:41001/health', init: { headers: { Authorization: 'Bearer token-a' } } },
    ]);
  });

  it('a reset during the host call starts the next try at once, without waiting', async () => {
    let client: ReturnType<typeof createSidecarClient> | undefined;
    const r = rig({
      endpointAt: (n) => {
        if (n === 2) client?.resetSidecarEndpoint();
        return n === 2 ? endpointA : endpointB;
      },
      healthAt: (n) => (n === 1 ? 503 : 200),
    });
    client = createSidecarClient(r.deps);
    await expect(client.ensureSidecarEndpoint()).resolves.toEqual(endpointB);
    // try 1: probe 503, wait; try 2: reset during the call, answer discarded, no wait; try 3: ready.
    expect(r.endpointCalls()).toBe(3);
    expect(r.healthProbes.map((p) => p.url)).toEqual(['http://127.0.0.1:41002/health', 'http://127.0.0.1:41002/health']);
    expect(r.sleeps).toEqual([125]);
    expect(client.endpointGeneration()).toBe(1);
  });

  it('a reset during a successful probe discards it and waits before trying again', async () => {
    let client: ReturnType<typeof createSidecarClient> | undefined;
    const r = rig({
      endpointAt: (n) => (n === 1 ? endpointA : endpointB),
      healthAt: (n) => {
        if (n === 1) client?.resetSidecarEndpoint();
        return 200;
      },
    });
    client = createSidecarClient(r.deps);
    await expect(client.ensureSidecarEndpoint()).resolves.toEqual(endpointB);
    expect(r.endpointCalls()).toBe(2);
    expect(r.sleeps).toEqual([125]);
    expect(client.endpointGeneration()).toBe(1);
  });

  it('concurrent callers share one discovery, and a settled failure lets the next call start afresh', async () => {
    let hostAnswer: SidecarEndpoint | string = 'host gone';
    const r = rig({ endpointAt: () => hostAnswer });
    const client = createSidecarClient(r.deps);
    const first = client.ensureSidecarEndpoint();
    expect(client.ensureSidecarEndpoint()).toBe(first);
    await expect(first).rejects.toBe('host gone');
    expect(r.endpointCalls()).toBe(1);

    hostAnswer = endpointA;
    const results = await Promise.all([client.sidecarFetch('/a'), client.sidecarFetch('/b'), client.ensureSidecarEndpoint()]);
    expect(results[2]).toEqual(endpointA);
    expect(r.endpointCalls()).toBe(2);
    expect(r.healthProbes).toHaveLength(1);
    expect(r.requests.map((q) => q.url)).toEqual(['http://127.0.0.1:41001/a', 'http://127.0.0.1:41001/b']);
    expect(client.endpointGeneration()).toBe(1);
  });
});

describe('sidecarFetch', () => {
  it('sends to the base URL + path verbatim with the caller options and the two headers on top', async () => {
    const r = rig({ randomUUID: () => 'uuid-1' });
    const client = createSidecarClient(r.deps);
    const seen: string[] = [];
    const response = await client.sidecarFetch(
      '/assets/folders?x=a%20b',
      {
        method: 'post',
        body: '{"name":"n"}',
        headers: { 'Content-Type': 'application/json', Authorization: 'Bearer forged', 'X-Request-ID': 'mine' },
      },
      (id) => seen.push(`${id} before ${r.requests.length} requests`),
    );
    expect(response.status).toBe(200);
    expect(seen).toEqual(['uuid-1 before 0 requests']);
    expect(r.requests).toEqual([
      {
        url: 'http://127.0.0.1:41001/assets/folders?x=a%20b',
        init: {
          method: 'post',
          body: '{"name":"n"}',
          headers: { 'Content-Type': 'application/json', Authorization: 'Bearer token-a', 'X-Request-ID': 'uuid-1' },
        },
      },
    ]);
  });

  it('uses the time-and-hex request id where the page has no UUID source', async () => {
    const r = rig({});
    let id = '';
    await createSidecarClient(r.deps).sidecarFetch('/x', {}, (given) => (id = given));
    expect(id).toBe('1700000000123-8');
    expect((r.requests[0]?.init.headers as Record<string, string>)['X-Request-ID']).toBe(id);
  });

  it('an exception of onRequestId propagates and nothing is sent; a failed discovery makes no id', async () => {
    const r = rig({});
    const client = createSidecarClient(r.deps);
    const boom = new Error('caller refused');
    await expect(client.sidecarFetch('/x', {}, () => { throw boom; })).rejects.toBe(boom);
    expect(r.requests).toHaveLength(0);

    const offline = rig({ endpointAt: () => 'no host' });
    const onRequestId = vi.fn();
    await expect(createSidecarClient(offline.deps).sidecarFetch('/x', {}, onRequestId)).rejects.toBe('no host');
    expect(onRequestId).not.toHaveBeenCalled();
  });

  it('a network failure gives a TransportError, resets the endpoint, and the next request rediscovers', async () => {
    const refused = new TypeError('Failed to fetch');
    let failNext = true;
    const r = rig({
      endpointAt: (n) => (n === 1 ? endpointA : endpointB),
      randomUUID: () => 'uuid-t',
      request: async () => {
        if (failNext) {
          failNext = false;
          throw refused;
        }
        return new Response('{"ok":1}');
      },
    });
    const client = createSidecarClient(r.deps);
    const failure = await client.sidecarFetch('/sound-library/search?q=rain', { method: 'delete' }).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(TransportError);
    expect(failure).toMatchObject({
      name: 'TransportError',
      message: 'Quillarby sidecar is unreachable (DELETE /sound-library/search?q=rain).',
      method: 'DELETE',
      path: '/sound-library/search?q=rain',
      requestId: 'uuid-t',
      endpointGeneration: 1,
      cause: refused,
    });
    expect(client.currentSidecarEndpoint()).toBeNull();

    await expect(client.sidecarJson('/again')).resolves.toEqual({ ok: 1 });
    expect(r.requests.at(-1)?.url).toBe('http://127.0.0.1:41002/again');
    expect(client.endpointGeneration()).toBe(2);
  });

  it('a late failure of a request sent to an older endpoint keeps the newer one', async () => {
    let failOld: (reason: unknown) => void = () => {};
    const r = rig({
      endpointAt: (n) => (n === 1 ? endpointA : endpointB),
      request: (url) =>
        url.includes('41001') ? new Promise<Response>((_, reject) => (failOld = reject)) : Promise.resolve(new Response('{}')),
    });
    const client = createSidecarClient(r.deps);
    const slow = client.sidecarFetch('/slow').catch((e: unknown) => e);
    await vi.waitFor(() => expect(r.requests).toHaveLength(1));
    client.resetSidecarEndpoint();
    await client.sidecarFetch('/fresh');
    failOld(new TypeError('Failed to fetch'));
    expect(await slow).toMatchObject({ name: 'TransportError', endpointGeneration: 1 });
    expect(client.currentSidecarEndpoint()).toEqual(endpointB);
    expect(client.endpointGeneration()).toBe(2);
  });

  it('an aborted request rejects with the abort failure and keeps the endpoint', async () => {
    const controller = new AbortController();
    const abort = new DOMException('The operation was aborted.', 'AbortError');
    const r = rig({
      request: async () => {
        controller.abort();
        throw abort;
      },
    });
    const client = createSidecarClient(r.deps);
    await expect(client.sidecarFetch('/x', { signal: controller.signal })).rejects.toBe(abort);
    expect(client.currentSidecarEndpoint()).toEqual(endpointA);
  });

  it('an answer outside 2xx becomes an ApiError; sidecarJson rejects a body that is not JSON', async () => {
    const r = rig({
      request: async (url) =>
        url.endsWith('/missing')
          ? new Response('{"error":{"code":"not_found","message":"No such folder"}}', { status: 404 })
          : new Response('<html>', { status: 200 }),
    });
    const client = createSidecarClient(r.deps);
    await expect(client.sidecarFetch('/missing')).rejects.toMatchObject({
      name: 'ApiError',
      status: 404,
      code: 'not_found',
      message: 'No such folder',
    });
    await expect(client.sidecarFetch('/missing')).rejects.toBeInstanceOf(ApiError);
    await expect(client.sidecarJson('/html')).rejects.toBeInstanceOf(SyntaxError);
    expect(client.currentSidecarEndpoint()).toEqual(endpointA);
  });
});

describe('openSidecarSocket', () => {
  it('throws without a cached endpoint and never discovers', () => {
    const r = rig({});
    const createSocket = vi.fn();
    const client = createSidecarClient({ ...r.deps, createSocket });
    expect(() => client.openSidecarSocket('/ws/chat')).toThrow('API endpoint has not been initialised.');
    expect(r.endpointCalls()).toBe(0);
    expect(createSocket).not.toHaveBeenCalled();
  });

  it.each([
    ['ascii token', 'abc-123_XYZ'],
    ['token whose base64 needs "+", "/" and padding', '\u00fb\u00ef\u00bf>?'],
    ['non-ASCII token from its UTF-8 bytes', 'Grüße-令牌-🎧'],
  ])('offers quillarby.v1 then the auth protocol (%s)', async (_name, token) => {
    const r = rig({ endpointAt: () => ({ port: 5005, token }) });
    const socket = {} as WebSocket;
    const createSocket = vi.fn(() => socket);
    const client = createSidecarClient({ ...r.deps, createSocket });
    await client.ensureSidecarEndpoint();
    expect(client.openSidecarSocket('/ws/sound-library/scan?job=1')).toBe(socket);
    const expected = Buffer.from(token, 'utf8').toString('base64url');
    expect(createSocket).toHaveBeenCalledWith('ws://127.0.0.1:5005/ws/sound-library/scan?job=1', [
      'quillarby.v1',
      `quillarby.auth.${expected}`,
    ]);
    expect(expected).not.toMatch(/[+/=]/);
  });
});
