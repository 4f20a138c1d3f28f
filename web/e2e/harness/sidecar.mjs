// Starts and stops the stand-in sidecar for a test: a fresh data dir, the ready line parsed for
// port and token.
import { spawn } from 'node:child_process';
import { access, constants, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createInterface } from 'node:readline';

const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');

/** `QUILLARBY_SIDECAR_BIN`, else the Linux build's binary. */
export const sidecarBinary = process.env.QUILLARBY_SIDECAR_BIN || join(repoRoot, 'build/linux/sidecar/quillarby-sidecar');

/**
 * Reads the ready line: fields separated by white space in any order, the last `port=` and
 * `token=` win, a port may carry a leading "+". Returns `{ port, token }` or null.
 * @param {string} line
 */
export function parseReadyLine(line) {
  const fields = line.trim().split(/\s+/);
  if (fields[0] !== 'VX_SIDECAR_READY') return null;
  let port;
  let token;
  for (const field of fields.slice(1)) {
    if (field.startsWith('port=')) port = field.slice(5);
    else if (field.startsWith('token=')) token = field.slice(6);
  }
  if (port === undefined || token === undefined || !/^\+?\d+$/.test(port) || Number(port) > 65535) return null;
  return { port: Number(port), token };
}

/**
 * Starts the sidecar and waits for its ready line.
 * @param {{ bin?: string, appDir?: string, env?: Record<string, string>, readyTimeoutMs?: number }} [options]
 *   `appDir`: reuse a data dir (for a restart); by default a new temp dir that `stop()` deletes.
 * @returns {Promise<{ port: number, token: string, appDir: string, child: import('node:child_process').ChildProcess,
 *   exited: Promise<{ code: number | null, signal: string | null }>, stderr: () => string,
 *   kill: (signal?: NodeJS.Signals) => Promise<void>, stop: () => Promise<void> }>}
 */
export async function startSidecar(options = {}) {
  const bin = options.bin ?? sidecarBinary;
  await access(bin, constants.X_OK).catch(() => {
    throw new Error(`stand-in sidecar not found at ${bin}: build it (cmake --preset linux && cmake --build --preset linux) or set QUILLARBY_SIDECAR_BIN`);
  });
  const ownsAppDir = !options.appDir;
  const appDir = options.appDir ?? (await mkdtemp(join(tmpdir(), 'quillarby-sidecar-')));
  // `--test-streams`: the transport tests talk to the echo stream, served only under that switch.
  const child = spawn(bin, ['--test-streams'], {
    env: { ...process.env, QUILLARBY_APP_DIR: appDir, QUILLARBY_HOST_PID: String(process.pid), ...options.env },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let stderrText = '';
  child.stderr.on('data', (chunk) => (stderrText += chunk));
  const exited = new Promise((resolveExit) => child.once('exit', (code, signal) => resolveExit({ code, signal })));
  const spawnFailed = new Promise((_, reject) => child.once('error', reject));

  const ready = new Promise((resolveReady, reject) => {
    const lines = createInterface({ input: child.stdout });
    lines.on('line', (line) => {
      const endpoint = parseReadyLine(line);
      if (endpoint) resolveReady(endpoint);
    });
    exited.then(({ code, signal }) => reject(new Error(`sidecar ended before its ready line (code ${code}, signal ${signal}): ${stderrText}`)));
    const timer = setTimeout(() => reject(new Error(`no ready line within ${options.readyTimeoutMs ?? 15000} ms: ${stderrText}`)), options.readyTimeoutMs ?? 15000);
    timer.unref();
  });

  /** Sends the signal and waits for the end; a process still there after 5 s gets SIGKILL. */
  async function kill(signal = 'SIGKILL') {
    if (child.exitCode === null && child.signalCode === null) child.kill(signal);
    const forced = setTimeout(() => child.kill('SIGKILL'), 5000);
    await exited;
    clearTimeout(forced);
  }
  let endpoint;
  try {
    endpoint = await Promise.race([ready, spawnFailed]);
  } catch (failure) {
    await kill();
    if (ownsAppDir) await rm(appDir, { recursive: true, force: true });
    throw failure;
  }
  return {
    ...endpoint,
    appDir,
    child,
    exited,
    stderr: () => stderrText,
    kill,
    async stop() {
      await kill('SIGTERM');
      if (ownsAppDir) await rm(appDir, { recursive: true, force: true });
    },
  };
}
