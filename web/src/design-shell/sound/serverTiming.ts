// The server phases of a waveform answer, read from its `Server-Timing` header.

const waveformServerPhases = new Set(['waveform', 'guard', 'guard-queue', 'queue', 'asset', 'store', 'pack', 'total', 'auth', 'auth-queue', 'loop-lag']);

/** Milliseconds by phase, from entries such as "queue;dur=1.5"; other names and unreadable entries are skipped. */
export function parseWaveformServerTiming(header: string | null): Record<string, number> {
  const phases: Record<string, number> = {};
  if (!header) return phases;
  for (const entry of header.split(',')) {
    const match = /^([a-z-]+);dur=(.*)$/.exec(entry.trim());
    if (!match) continue;
    const [, name = '', text = ''] = match;
    const ms = text.trim() === '' ? Number.NaN : Number(text);
    if (waveformServerPhases.has(name) && Number.isFinite(ms)) phases[name] = ms;
  }
  return phases;
}
