// Writes the demo sound library (five short WAV files made by the native build's demo tool) into a
// fresh temp folder, deleted when the test process exits.
import { execFile } from 'node:child_process';
import { rmSync } from 'node:fs';
import { mkdtemp } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');

/** `QUILLARBY_DEMO_AUDIO_BIN`, else the Linux build's tool. */
export const demoAudioBinary = process.env.QUILLARBY_DEMO_AUDIO_BIN || join(repoRoot, 'build/linux/sidecar/quillarby-demo-audio');

/** The names of the files the demo tool writes. */
export const demoSoundFiles = ['Sine Sweep 100-4000Hz.wav', 'Noise Burst.wav', 'Clicks 4 per second.wav', 'Chord C Major.wav', 'Stereo Pad.wav'];

/** Resolves with the folder holding the demo sounds. */
export async function makeDemoLibrary() {
  const folder = await mkdtemp(join(tmpdir(), 'quillarby-demo-library-'));
  process.once('exit', () => rmSync(folder, { recursive: true, force: true }));
  await promisify(execFile)(demoAudioBinary, [folder]);
  return folder;
}
