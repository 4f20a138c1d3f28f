// The editor's preview mixes: the prepared play-all mix for the current head and muted set, and
// the solo mixes of single clips, each cached (at most 32) until the sound it holds changes.
import { useCallback, useRef, useState } from 'react';
import type { CompositionClip, CompositionPreviewMix } from '../chatTypes';
import { BoundedCache } from './boundedCache';
import { compositionTimelineConstants as limits } from './compositionTimelineConstants';
import { compositionText, type CompositionLanguage } from './compositionTexts';
import { isSafePreviewMix, loudMixMessage, mixCacheKey, mutedKey, soloMixKey } from './previewMixModel';

export type MixState = 'idle' | 'preparing' | 'ready' | 'saving' | 'failed';

export interface PreparedMix {
  mix: CompositionPreviewMix;
  headRevisionId: string;
  mutedKey: string;
}

export interface PreviewMixInputs {
  compositionId: string;
  headRevisionId: string;
  clips: readonly CompositionClip[];
  lang: CompositionLanguage;
  onPreviewMix: (mutedClipIds: string[]) => Promise<CompositionPreviewMix>;
}

/** The answer when it is safe to play, else the mix-failed error (with the peak when it was too loud). */
export function checkedMix(answer: unknown, lang: CompositionLanguage): CompositionPreviewMix {
  if (isSafePreviewMix(answer)) return answer;
  const peak = answer !== null && typeof answer === 'object' ? (answer as { peakDbfs?: unknown }).peakDbfs : undefined;
  if (typeof peak === 'number' && Number.isFinite(peak) && peak > limits.peakLimitDbfs) throw new Error(loudMixMessage(peak, lang));
  throw new Error(compositionText('mixFailed', lang));
}

export function usePreviewMixes(inputs: PreviewMixInputs) {
  const latest = useRef(inputs);
  latest.current = inputs;
  const [prepared, setPrepared] = useState<PreparedMix | null>(null);
  const [state, setState] = useState<MixState>('idle');
  const generation = useRef(0);
  const mixes = useRef(new BoundedCache<CompositionPreviewMix>(limits.mixCacheEntries));
  const solos = useRef(new BoundedCache<Promise<CompositionPreviewMix>>(limits.mixCacheEntries));

  /** Prepares the play-all mix for the muted set; only the newest preparation applies. */
  const prepare = useCallback(async (muted: ReadonlySet<string>) => {
    const { clips, compositionId, headRevisionId, lang, onPreviewMix } = latest.current;
    const run = ++generation.current;
    if (clips.length === 0 || clips.every((clip) => muted.has(clip.id))) {
      setPrepared(null);
      setState('idle');
      return;
    }
    const key = mixCacheKey(compositionId, headRevisionId, muted);
    const apply = (mix: CompositionPreviewMix) => {
      setPrepared({ mix, headRevisionId: mix.headRevisionId ?? headRevisionId, mutedKey: mutedKey(muted) });
      setState('ready');
    };
    const cached = mixes.current.get(key);
    if (cached) {
      apply(cached);
      return;
    }
    setState('preparing');
    try {
      const mix = checkedMix(await onPreviewMix([...muted].sort()), lang);
      mixes.current.set(key, mix);
      if (run === generation.current) apply(mix);
    } catch {
      if (run !== generation.current) return;
      setPrepared(null);
      setState('failed');
    }
  }, []);

  /** Forgets the prepared mix (an edit is on its way). */
  const drop = useCallback((next: MixState = 'idle') => {
    generation.current += 1;
    setPrepared(null);
    setState(next);
  }, []);

  /** A clip's mix with every other clip muted, from the cache when it was made before. */
  const soloMix = useCallback((clip: CompositionClip): Promise<CompositionPreviewMix> => {
    const { clips, compositionId, headRevisionId, lang, onPreviewMix } = latest.current;
    const key = soloMixKey(compositionId, headRevisionId, clip);
    const cached = solos.current.get(key);
    if (cached) return cached;
    const others = clips.filter((entry) => entry.id !== clip.id).map((entry) => entry.id).sort();
    const made = onPreviewMix(others).then((answer) => checkedMix(answer, lang));
    made.catch(() => solos.current.delete(key));
    solos.current.set(key, made);
    return made;
  }, []);

  const clearCaches = useCallback(() => {
    mixes.current.clear();
    solos.current.clear();
  }, []);

  return { prepared, state, prepare, drop, soloMix, clearCaches };
}
