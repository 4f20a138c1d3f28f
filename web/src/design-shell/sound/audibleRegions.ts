// Audible regions of a waveform: where a sound is heard and where it is silent, with hysteresis and
// minimum lengths, and the navigation and reversal built on them.

export interface AudibleRegion {
  kind: 'sound' | 'silence';
  startSeconds: number;
  endSeconds: number;
  startPercent: number;
  endPercent: number;
}

export interface AudibleRegionOptions {
  channels: ArrayLike<number>[];
  duration: number;
  enterThreshold?: number;
  exitThreshold?: number;
  minimumSilenceSeconds?: number;
  minimumSoundSeconds?: number;
}

interface Run {
  sound: boolean;
  from: number;
  to: number;
}

function runsOf(flags: boolean[]): Run[] {
  const runs: Run[] = [];
  flags.forEach((sound, index) => {
    const last = runs[runs.length - 1];
    if (last && last.sound === sound) last.to = index + 1;
    else runs.push({ sound, from: index, to: index + 1 });
  });
  return runs;
}

function levelAt(channels: ArrayLike<number>[], index: number): number {
  let level = 0;
  for (const channel of channels) {
    const value = index < channel.length ? Math.abs(Number(channel[index])) : 0;
    if (value > level) level = value;
  }
  return level;
}

export function detectAudibleRegions({
  channels,
  duration,
  enterThreshold = 0.005,
  exitThreshold = 0.003,
  minimumSilenceSeconds = 0.2,
  minimumSoundSeconds = 0,
}: AudibleRegionOptions): AudibleRegion[] {
  const d = Number.isFinite(duration) && duration > 0 ? duration : 0;
  const length = channels.reduce((longest, channel) => Math.max(longest, channel.length), 0);
  if (d === 0 || length === 0) return [];
  const enter = Math.max(0, Number.isFinite(enterThreshold) ? enterThreshold : 0.005);
  const exit = Math.min(Math.max(Number.isFinite(exitThreshold) ? exitThreshold : 0.6 * enter, 0), enter);

  const flags: boolean[] = [];
  for (let i = 0; i < length; i += 1) {
    const level = levelAt(channels, i);
    flags.push(i > 0 && flags[i - 1] ? level >= exit : level >= enter);
  }

  const secondsPerPoint = d / length;
  const minimumPoints = (seconds: number): number => (Number.isFinite(seconds) ? Math.ceil(seconds / secondsPerPoint) : 0);
  const silencePoints = minimumPoints(minimumSilenceSeconds);
  if (silencePoints > 1) {
    for (const run of runsOf(flags)) {
      if (!run.sound && run.from > 0 && run.to < length && run.to - run.from < silencePoints) flags.fill(true, run.from, run.to);
    }
  }
  const soundPoints = minimumPoints(minimumSoundSeconds);
  if (soundPoints > 1) {
    for (const run of runsOf(flags)) {
      if (run.sound && run.to - run.from < soundPoints) flags.fill(false, run.from, run.to);
    }
  }

  return runsOf(flags).map((run) => ({
    kind: run.sound ? 'sound' : 'silence',
    startSeconds: run.from * secondsPerPoint,
    endSeconds: run.to === length ? d : run.to * secondsPerPoint,
    startPercent: (run.from / length) * 100,
    endPercent: (run.to / length) * 100,
  }));
}

const soundRegions = (regions: AudibleRegion[]): AudibleRegion[] => regions.filter((region) => region.kind === 'sound');

/** The sound region under `percent`, else the nearest one within `tolerance` percent (the earlier on a tie). */
export function audibleRegionAt(regions: AudibleRegion[], percent: number, tolerance = 0): AudibleRegion | null {
  const p = Math.min(Math.max(Number.isFinite(percent) ? percent : 0, 0), 100);
  const sounds = soundRegions(regions);
  const under = sounds.find((region) => (region.startPercent <= p && p < region.endPercent) || (p === 100 && region.endPercent === 100));
  if (under) return under;
  let nearest: AudibleRegion | null = null;
  let nearestDistance = Number.POSITIVE_INFINITY;
  for (const region of sounds) {
    const distance = region.startPercent > p ? region.startPercent - p : p - region.endPercent;
    if (distance <= tolerance && distance < nearestDistance) {
      nearest = region;
      nearestDistance = distance;
    }
  }
  return nearest;
}

const regionStepPercent = 0.01;

/** The next (direction > 0) or previous sound region from `percent`, wrapping around at the ends. */
export function adjacentAudibleRegion(regions: AudibleRegion[], percent: number, direction: number): AudibleRegion | null {
  const sounds = soundRegions(regions);
  if (sounds.length === 0) return null;
  if (direction > 0) return sounds.find((region) => region.startPercent > percent + regionStepPercent) ?? sounds[0] ?? null;
  const anchor = audibleRegionAt(regions, percent)?.startPercent ?? percent;
  const before = sounds.filter((region) => region.startPercent < anchor - regionStepPercent);
  return before[before.length - 1] ?? sounds[sounds.length - 1] ?? null;
}

/** A copy of the peaks with every sound region reversed in place; silences stay. */
export function reversePeaksInRegions(peaks: ArrayLike<number>, regions: AudibleRegion[]): Float32Array {
  const reversed = Float32Array.from(peaks);
  const n = reversed.length;
  for (const region of soundRegions(regions)) {
    const from = Math.max(0, Math.floor((region.startPercent / 100) * n));
    const to = Math.min(n - 1, Math.ceil((region.endPercent / 100) * n) - 1);
    if (to > from) reversed.subarray(from, to + 1).reverse();
  }
  return reversed;
}

/** Linear gain of a level in dB, kept to -120..0 dB (-46 dB when not a number). */
export function dbToGain(db: number): number {
  const level = Number.isFinite(db) ? Math.min(Math.max(db, -120), 0) : -46;
  return 10 ** (level / 20);
}

/** Points to ask for: one per 20 ms, at least 1200 and at most 20000. */
export function waveformPointsForDuration(seconds: number): number {
  const s = Number.isFinite(seconds) && seconds > 0 ? seconds : 0;
  return Math.min(20000, Math.max(1200, Math.ceil(s / 0.02)));
}
