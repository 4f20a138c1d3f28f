// Types of the stand-in starter for TypeScript callers (the Vitest suites that talk to the stand-in).
import type { ChildProcess } from 'node:child_process';

export interface StartedSidecar {
  port: number;
  token: string;
  appDir: string;
  library: string[];
  child: ChildProcess;
  exited: Promise<{ code: number | null; signal: string | null }>;
  stderr: () => string;
  kill: (signal?: NodeJS.Signals) => Promise<void>;
  stop: () => Promise<void>;
}

export interface StartSidecarOptions {
  bin?: string;
  appDir?: string;
  env?: Record<string, string>;
  readyTimeoutMs?: number;
  indexTimeoutMs?: number;
  awaitIndex?: boolean;
  library?: 'demo' | string[] | null;
  audibleAudio?: boolean;
  args?: string[];
}

export function startSidecar(options?: StartSidecarOptions): Promise<StartedSidecar>;
export function writeDemoLibrary(folder: string, bin?: string): Promise<string>;
export function parseReadyLine(line: string): { port: number; token: string } | null;
export const sidecarBinary: string;
export const demoAudioBinary: string;
