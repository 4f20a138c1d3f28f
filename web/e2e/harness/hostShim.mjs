// A test stand-in for the desktop host's page bridge: injects `window.__QUILLARBY_HOST__` into
// every page of a browser context before the page's scripts run, answers its commands from
// handlers in the test process, and delivers host events to the page.

const bindingName = '__quillarbyTestHostInvoke';
const emitterName = '__quillarbyTestHostEmit';

function bridgeScript({ windowLabel, windowLabelsByPath, bindingName: binding, emitterName: emitter }) {
  const listeners = new Map();
  window.__QUILLARBY_HOST__ = Object.freeze({
    windowLabel: windowLabelsByPath[location.pathname] ?? windowLabel,
    async invoke(command, args) {
      const outcome = await window[binding](command, args === undefined ? null : args);
      if ('error' in outcome) throw outcome.error;
      return outcome.value;
    },
    listen(event, handler) {
      const set = listeners.get(event) ?? new Set();
      listeners.set(event, set);
      const entry = (payload) => handler(payload);
      set.add(entry);
      return () => set.delete(entry);
    },
  });
  Object.defineProperty(window, emitter, {
    value: (event, payload) => {
      for (const handler of [...(listeners.get(event) ?? [])]) handler(payload);
    },
  });
}

/**
 * Installs the shim on a browser context (all its pages) or a single page.
 *
 * `commands` maps a command name to a handler `(args, source) => value | Promise<value>`; `source`
 * is Playwright's binding source (`source.page` is the calling page). A handler's value must be
 * JSON-serialisable; a handler that throws makes the page's `invoke` reject with the plain error
 * text (an Error's message, or a thrown string as is), as the real host does. A command without a
 * handler fails with "unknown command <name>". Handlers can be replaced later with `setCommand`.
 *
 * @param {import('playwright-core').BrowserContext | import('playwright-core').Page} target
 * `windowLabelsByPath` gives pages at those paths (such as "/tray.html") another window label than
 * `windowLabel`, so that pages of several windows can share one context.
 *
 * @param {{ windowLabel?: string, windowLabelsByPath?: Record<string, string>, commands?: Record<string, (args: unknown, source: unknown) => unknown> }} [options]
 */
export async function installHostShim(target, { windowLabel = 'main', windowLabelsByPath = {}, commands = {} } = {}) {
  const handlers = new Map(Object.entries(commands));
  /** @type {Array<{ command: string, args: unknown }>} */
  const calls = [];
  await target.exposeBinding(bindingName, async (source, command, args) => {
    calls.push({ command, args });
    const handler = handlers.get(command);
    if (!handler) return { error: `unknown command ${command}` };
    try {
      return { value: (await handler(args, source)) ?? null };
    } catch (failure) {
      return { error: failure instanceof Error ? failure.message : String(failure) };
    }
  });
  await target.addInitScript(bridgeScript, { windowLabel, windowLabelsByPath, bindingName, emitterName });
  return {
    /** Every command call, in order, from all pages of the target. */
    calls,
    /** Count of calls of one command. */
    callCount: (command) => calls.filter((call) => call.command === command).length,
    setCommand(command, handler) {
      handlers.set(command, handler);
    },
    /**
     * Delivers a host event to the page's listeners (as the host's emit to that window would).
     * @param {import('playwright-core').Page} page
     */
    emit: (page, event, payload = null) =>
      page.evaluate(([name, event_, payload_]) => window[name](event_, payload_), [emitterName, event, payload]),
  };
}

/**
 * A `get_sidecar_endpoint` handler whose answer the test switches: `set(sidecar)` answers that
 * sidecar's `{ port, token }`, `set(null)` answers null (no endpoint, as after the sidecar exits).
 */
export function switchableEndpoint(initial = null) {
  let current = initial;
  return {
    handler: () => (current ? { port: current.port, token: current.token } : null),
    set(endpoint) {
      current = endpoint;
    },
  };
}
