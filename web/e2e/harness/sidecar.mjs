// Starts and stops the stand-in sidecar for a test: a fresh data dir, the ready line parsed for
// port and token.
import { spawn } from 'node:child_process';
import { rmSync } from 'node:fs';
import { access, constants, mkdir, mkdtemp, readdir, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createInterface } from 'node:readline';

const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');

/** `QUILLARBY_SIDECAR_BIN`, else the Linux build's binary. */
export const sidecarBinary = process.env.QUILLARBY_SIDECAR_BIN || join(repoRoot, 'build/linux/sidecar/quillarby-sidecar');

/** `QUILLARBY_DEMO_AUDIO_BIN`, else the demo-library writer built beside the sidecar. */
export const demoAudioBinary = process.env.QUILLARBY_DEMO_AUDIO_BIN || join(repoRoot, 'build/linux/sidecar/quillarby-demo-audio');

/** Writes the demo library (five short WAV files) into `folder` unless it already holds files. */
export async function writeDemoLibrary(folder, bin = demoAudioBinary) {
  await mkdir(folder, { recursive: true });
  if ((await readdir(folder)).length > 0) return folder;
  await access(bin, constants.X_OK).catch(() => {
    throw new Error(`quillarby-demo-audio not found at ${bin}: build it or set QUILLARBY_DEMO_AUDIO_BIN`);
  });
  const child = spawn(bin, [folder], { stdio: ['ignore', 'ignore', 'pipe'] });
  let stderrText = '';
  child.stderr.on('data', (chunk) => (stderrText += chunk));
  const code = await new Promise((resolveExit, reject) => {
    child.once('error', reject);
    child.once('exit', resolveExit);
  });
  if (code !== 0) throw new Error(`quillarby-demo-audio failed (${code}): ${stderrText}`);
  return folder;
}

/** Waits until every sound database of the sidecar has been indexed. */
async function waitForSoundIndex({ port, token }, timeoutMs = 15000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    const answer = await fetch(`http://127.0.0.1:${port}/sound-library/databases`, { headers: { Authorization: `Bearer ${token}` } });
    if (answer.ok) {
      const { databases } = await answer.json();
      if (databases.every((database) => database.index?.state === 'idle')) return;
    }
    await new Promise((resolveWait) => setTimeout(resolveWait, 50));
  }
  throw new Error(`the sound library was not indexed within ${timeoutMs} ms`);
}

/** Data dirs the harness made and has not deleted yet; whatever a failed test leaves goes at exit. */
const ownedAppDirs = new Set();
process.once('exit', () => {
  for (const dir of ownedAppDirs) rmSync(dir, { recursive: true, force: true });
});

async function removeOwnedAppDir(dir) {
  await rm(dir, { recursive: true, force: true });
  ownedAppDirs.delete(dir);
}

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
 * @param {{ bin?: string, appDir?: string, env?: Record<string, string>, readyTimeoutMs?: number, indexTimeoutMs?: number,
 *   library?: 'demo' | string[] | null, audibleAudio?: boolean, args?: string[], awaitIndex?: boolean }} [options]
 *   `args`: more test switches for the sidecar (e.g. `--test-chat-seed=<file>`, `--test-bridge`, `--test-tools-steps`).
 *   `appDir`: reuse a data dir (for a restart); by default a new temp dir that `stop()` deletes.
 *   `library`: the sound library folders; 'demo' (the default) writes the demo library into
 *   `<appDir>/demo-library`; null gives none. The answer waits until they are indexed, unless
 *   `awaitIndex` is false (a test of what the pages show while the start-up indexing runs).
 *   `audibleAudio`: previews go to the system's audio output; by default they run on the silent clock.
 * @returns {Promise<{ port: number, token: string, appDir: string, library: string[], child: import('node:child_process').ChildProcess,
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
  if (ownsAppDir) ownedAppDirs.add(appDir);
  const libraryOption = options.library === undefined ? 'demo' : options.library;
  const library = libraryOption === 'demo' ? [await writeDemoLibrary(join(appDir, 'demo-library'))] : libraryOption ?? [];
  // `--test-streams`: the transport tests talk to the echo stream, served only under that switch.
  // `--test-silent-audio`: previews run on the silent clock, so tests make no sound.
  const args = ['--test-streams', ...(options.audibleAudio ? [] : ['--test-silent-audio']), ...(options.args ?? [])];
  const child = spawn(bin, args, {
    env: {
      ...process.env,
      QUILLARBY_APP_DIR: appDir,
      QUILLARBY_HOST_PID: String(process.pid),
      QUILLARBY_SOUND_LIBRARY_DIRS: library.join(':'),
      ...options.env,
    },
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
    if (options.awaitIndex !== false) await waitForSoundIndex(endpoint, options.indexTimeoutMs);
  } catch (failure) {
    await kill();
    if (ownsAppDir) await removeOwnedAppDir(appDir);
    throw failure;
  }
  return {
    ...endpoint,
    appDir,
    library,
    child,
    exited,
    stderr: () => stderrText,
    kill,
    /** Ends the sidecar (if it still runs) and deletes the data dir it was given by default. */
    async stop() {
      await kill('SIGTERM');
      if (ownsAppDir) await removeOwnedAppDir(appDir);
    },
  };
}

/** The JSON answer of a request to a started sidecar (`startSidecar`), with its token; a failure status throws. */
export async function sidecarRequestJson(sidecar, path, init = {}) {
  const answer = await fetch(`http://127.0.0.1:${sidecar.port}${path}`, {
    ...init,
    headers: { Authorization: `Bearer ${sidecar.token}`, 'Content-Type': 'application/json' },
  });
  if (!answer.ok) throw new Error(`${path}: ${answer.status}`);
  return answer.json();
}
