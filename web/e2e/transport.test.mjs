// The page's sidecar client in Chromium against the stand-in sidecar: discovery through the host,
// authenticated and refused requests, a WebSocket with the API subprotocols, and recovery after
// the sidecar dies mid-session.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { eventually, launchWithEndpoint, openProbePage, startSidecar, switchableEndpoint } from './harness/index.mjs';

const uuidV4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

describe('page transport in Chromium', { timeout: 120000 }, () => {
  let browser;
  let page;
  let host;
  const endpoint = switchableEndpoint();
  const sidecars = [];
  const probe = (method, ...args) => page.evaluate(([m, a]) => window.transportProbe[m](...a), [method, args]);

  before(async () => {
    sidecars.push(await startSidecar());
    browser = await launchWithEndpoint(endpoint);
    ({ host } = browser);
    page = await openProbePage(browser.context, 'transport', 'transportProbe');
    assert.deepEqual(await probe('listenLifecycle'), { ok: true, value: true });
  });

  after(async () => {
    await browser?.close();
    await Promise.all(sidecars.map((sidecar) => sidecar.stop()));
  });

  it('keeps discovering while the host has no endpoint or the sidecar refuses the token', async () => {
    const [sidecar] = sidecars;
    const discovery = probe('ensure');
    await eventually(() => host.callCount('get_sidecar_endpoint') >= 2, 'two tries without an endpoint');
    endpoint.set({ port: sidecar.port, token: `${sidecar.token}-wrong` });
    const triesBefore = host.callCount('get_sidecar_endpoint');
    await eventually(() => host.callCount('get_sidecar_endpoint') >= triesBefore + 2, 'two refused probes');
    assert.equal(await probe('current'), null);

    endpoint.set(sidecar);
    assert.deepEqual(await discovery, { ok: true, value: { port: sidecar.port, token: sidecar.token } });
  });

  it('sends an authenticated request with a fresh request id', async () => {
    const first = await probe('request', '/health');
    const second = await probe('request', '/health');
    assert.equal(first.ok, true, JSON.stringify(first));
    assert.equal(first.value.status, 200);
    assert.equal(first.value.body.ok, true);
    assert.match(first.value.requestId, uuidV4);
    assert.notEqual(first.value.requestId, second.value.requestId);
  });

  it('reads error answers across origins: the sidecar refuses a wrong token, and an unknown path is an ApiError', async () => {
    const [sidecar] = sidecars;
    const refused = await page.evaluate(async ({ port }) => {
      const response = await fetch(`http://127.0.0.1:${port}/health`, { headers: { Authorization: 'Bearer nope' } });
      return { status: response.status, body: await response.json() };
    }, { port: sidecar.port });
    assert.equal(refused.status, 401);
    assert.equal(typeof refused.body.error.code, 'string');

    const missing = await probe('request', '/no-such-route', { method: 'post', body: '{}', headers: { 'Content-Type': 'application/json' } });
    assert.equal(missing.ok, false);
    assert.equal(missing.failure.name, 'ApiError');
    assert.equal(missing.failure.status, 404);
    assert.match(missing.failure.code, /^\w+$/);
    assert.deepEqual(await probe('current'), { port: sidecar.port, token: sidecar.token });
  });

  it('opens a WebSocket with the API subprotocols and gets its frame echoed', async () => {
    const [sidecar] = sidecars;
    const echoed = await probe('echo', '/ws/echo', { hello: 'wörld', n: 1 });
    assert.deepEqual(echoed, {
      ok: true,
      value: {
        protocol: 'quillarby.v1',
        url: `ws://127.0.0.1:${sidecar.port}/ws/echo`,
        reply: { event: 'echo', payload: { hello: 'wörld', n: 1 } },
      },
    });
  });

  it('turns a killed sidecar into a TransportError, then discovers the restarted one', async () => {
    const [first] = sidecars;
    await first.kill('SIGKILL');
    endpoint.set(null);
    await host.emit(page, 'sidecar-exited', 'signal: 9');
    sidecars.push(await startSidecar());
    const second = sidecars[1];

    const lost = await probe('request', '/health?after=kill');
    assert.equal(lost.ok, false);
    assert.deepEqual(
      { ...lost.failure, cause: lost.failure.cause?.name, requestId: typeof lost.failure.requestId },
      {
        name: 'TransportError',
        message: 'Quillarby sidecar is unreachable (GET /health?after=kill).',
        method: 'GET',
        path: '/health?after=kill',
        requestId: 'string',
        endpointGeneration: 1,
        cause: 'TypeError',
      },
    );
    assert.equal(await probe('current'), null);

    const triesBefore = host.callCount('get_sidecar_endpoint');
    const rediscovery = probe('request', '/health?after=restart');
    await eventually(() => host.callCount('get_sidecar_endpoint') >= triesBefore + 2, 'two tries while the host has no endpoint');
    endpoint.set(second);
    await host.emit(page, 'sidecar-ready');

    const answered = await rediscovery;
    assert.equal(answered.ok, true, JSON.stringify(answered));
    assert.equal(answered.value.status, 200);
    assert.deepEqual(await probe('current'), { port: second.port, token: second.token });
    assert.deepEqual(await probe('lifecycleEvents'), ['exited', 'ready']);
  });
});
