// The smart-search result an assistant message carries in its metadata: the query, the sounds
// found for it (at most six cards) and what went wrong with the model's expansion, if anything.
import { isRecord, recordFromJsonOrObject } from '../../jsonReaders';

export interface SmartSearchSound {
  assetId: number;
  path: string;
  name: string;
  score?: number;
  duration?: number;
}

export interface SmartSearchResult {
  query: string;
  sounds: SmartSearchSound[];
  /** The text of a failed model expansion. */
  warning?: string;
  /** True while the ranking is still provisional. */
  refining?: boolean;
}

export const smartSearchCardLimit = 6;

const finite = (value: unknown): number | undefined => (typeof value === 'number' && Number.isFinite(value) ? value : undefined);

function readSound(entry: unknown): SmartSearchSound | null {
  if (!isRecord(entry)) return null;
  const { assetId, path, name } = entry;
  if (typeof assetId !== 'number' || !Number.isInteger(assetId) || assetId <= 0) return null;
  if (typeof path !== 'string' || typeof name !== 'string') return null;
  const sound: SmartSearchSound = { assetId, path, name };
  const score = finite(entry.score);
  if (score !== undefined) sound.score = score;
  const duration = finite(entry.duration);
  if (duration !== undefined) sound.duration = duration;
  return sound;
}

/**
 * The `smartSearchResult` of a message's metadata (JSON text, or an object already parsed) when its
 * `query` is a text and its `sounds` a list; the sounds without a positive integer id, a path or a
 * name are left out. Null for anything else, invalid JSON included; never throws.
 */
export function parseSmartSearchResult(metadata: unknown): SmartSearchResult | null {
  const result = recordFromJsonOrObject(metadata).smartSearchResult;
  if (!isRecord(result)) return null;
  const { query, sounds } = result;
  if (typeof query !== 'string' || !Array.isArray(sounds)) return null;
  const kept: SmartSearchSound[] = [];
  for (const entry of sounds) {
    const sound = readSound(entry);
    if (sound) kept.push(sound);
    if (kept.length === smartSearchCardLimit) break;
  }
  const parsed: SmartSearchResult = { query, sounds: kept };
  if (typeof result.warning === 'string' && result.warning.trim() !== '') parsed.warning = result.warning;
  if (typeof result.refining === 'boolean') parsed.refining = result.refining;
  return parsed;
}
