// The desktop host's updater behind the `Updater` interface. Every call is bounded by its time-out
// on this side too, so a host that never answers ends in a failure rather than a check that hangs.
import { requireHostBridge, type QuillarbyHostBridge } from '../desktopShell/hostBridge';
import { updaterCommands } from '../desktopShell/hostCommandNames';
import type { UpdateDownloadEvent, UpdateHandle, Updater } from './updater';

/** Extra time the host gets beyond its own time-out before this side gives up. */
const answerGraceMs = 5000;
/** Install and release carry no time-out of their own. */
const plainCallTimeoutMs = 120000;

function bounded<T>(call: Promise<T>, timeoutMs: number, what: string): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(`The updater did not answer the ${what} in time.`)), timeoutMs);
  });
  return Promise.race([call, timeout]).finally(() => clearTimeout(timer));
}

const fieldsOf = (value: unknown): Record<string, unknown> =>
  value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : {};

/** A download step as the host reports it; anything unrecognised reads as "Finished", which changes nothing. */
export function readDownloadEvent(payload: unknown): UpdateDownloadEvent {
  const { event, data } = fieldsOf(payload);
  const fields = fieldsOf(data);
  if (event === 'Started') {
    const length = fields.contentLength;
    return { event: 'Started', data: typeof length === 'number' && Number.isFinite(length) && length >= 0 ? { contentLength: length } : {} };
  }
  if (event === 'Progress' && typeof fields.chunkLength === 'number' && Number.isFinite(fields.chunkLength) && fields.chunkLength >= 0) {
    return { event: 'Progress', data: { chunkLength: fields.chunkLength } };
  }
  return { event: 'Finished' };
}

let downloadCounter = 0;

function hostHandle(host: QuillarbyHostBridge, rid: number, version: string): UpdateHandle {
  return {
    version,
    async download(onEvent, timeoutMs) {
      downloadCounter += 1;
      const channel = `updater-download://${Date.now().toString(36)}-${downloadCounter}`;
      const stop = host.listen(channel, (payload) => onEvent(readDownloadEvent(payload)));
      try {
        await bounded(host.invoke(updaterCommands.download, { rid, timeout: timeoutMs, onEvent: channel }), timeoutMs + answerGraceMs, 'download');
      } finally {
        stop();
      }
    },
    async install() {
      await bounded(host.invoke(updaterCommands.install, { rid }), plainCallTimeoutMs, 'install');
    },
    async release() {
      await bounded(host.invoke(updaterCommands.releaseResource, { rid }), plainCallTimeoutMs, 'release');
    },
  };
}

export const hostUpdater: Updater = {
  async check(timeoutMs) {
    const host = requireHostBridge();
    const answer = await bounded(host.invoke(updaterCommands.check, { timeout: timeoutMs }), timeoutMs + answerGraceMs, 'check');
    if (answer === null || answer === undefined) return null;
    const { rid, version } = fieldsOf(answer);
    if (typeof rid !== 'number' || typeof version !== 'string') throw new Error('The updater answered the check with an unreadable release.');
    return hostHandle(host, rid, version);
  },
};
