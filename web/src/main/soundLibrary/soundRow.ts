// The display row of a sound, made from the sidecar's record.
import { formatMinutesSeconds } from '../../design-shell/waveformView/clockText';

export interface SoundChannelLayout {
  channels: Array<{ index: number; label: string; role: string }>;
  [field: string]: unknown;
}

/** The fields of a sidecar sound record that the row reads. */
export interface SoundRowSource {
  id: number | string;
  database_id?: number | null;
  name?: string;
  path?: string;
  duration?: number | null;
  extension?: string | null;
  sample_rate?: number | null;
  channels?: number | null;
  bit_depth?: number | null;
  size?: number | null;
  search_score?: number | null;
  similarity_score?: number | null;
  smart_search_score?: number | null;
  table_metadata?: Record<string, unknown> | null;
  metadata?: Record<string, unknown> | null;
  artwork_key?: string | null;
  has_artwork?: boolean | null;
  [field: string]: unknown;
}

export interface SoundRow {
  id: string;
  databaseId: number | null;
  name: string;
  path: string;
  duration: string;
  durationSeconds: number | null;
  fileFormat: string;
  sampleRate: string;
  channels: string;
  bitDepth: string;
  score: string;
  sizeBytes: number | null;
  tableMetadata: Record<string, unknown>;
  tags: string[];
  audioLayout: SoundChannelLayout | null;
  artworkKey: string | null;
  hasArtwork: boolean | null;
}

const maxTags = 24;

const isFiniteNumber = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);
const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null && !Array.isArray(value);
const textOf = (value: unknown): string => (value === null || value === undefined ? '' : String(value));

/** The first present score, clamped to 0..100; whole numbers without a decimal, others with one. */
export function formatSoundScore(record: Pick<SoundRowSource, 'search_score' | 'similarity_score' | 'smart_search_score'>): string {
  const score = [record.search_score, record.similarity_score, record.smart_search_score].find((value) => value !== null && value !== undefined);
  if (!isFiniteNumber(score)) return '';
  const clamped = Math.min(100, Math.max(0, score));
  return Number.isInteger(clamped) ? String(clamped) : clamped.toFixed(1);
}

/** Tags split at ",", ";" or "|", trimmed, without empties or repeats, at most 24. */
export function splitSoundTags(value: unknown): string[] {
  if (typeof value !== 'string') return [];
  const tags: string[] = [];
  for (const part of value.split(/[,;|]/)) {
    const tag = part.trim();
    if (tag && !tags.includes(tag)) tags.push(tag);
    if (tags.length === maxTags) break;
  }
  return tags;
}

function fileFormatOf(metadata: Record<string, unknown>, extension: unknown): string {
  const declared = typeof metadata.fileFormat === 'string' && metadata.fileFormat.trim() ? metadata.fileFormat : '';
  const raw = declared || (typeof extension === 'string' ? extension : '');
  return raw.trim().replace(/^\./, '').toUpperCase();
}

function audioLayoutOf(metadata: unknown): SoundChannelLayout | null {
  if (!isRecord(metadata)) return null;
  const layout = metadata.audio_layout;
  return isRecord(layout) && Array.isArray(layout.channels) ? (layout as SoundChannelLayout) : null;
}

export function toSoundRow(record: SoundRowSource): SoundRow {
  const tableMetadata = isRecord(record.table_metadata) ? record.table_metadata : {};
  const duration = isFiniteNumber(record.duration) ? record.duration : null;
  return {
    id: String(record.id),
    databaseId: isFiniteNumber(record.database_id) ? record.database_id : null,
    name: textOf(record.name),
    path: textOf(record.path),
    duration: duration === null ? '' : formatMinutesSeconds(duration),
    durationSeconds: duration,
    fileFormat: fileFormatOf(tableMetadata, record.extension),
    sampleRate: textOf(record.sample_rate),
    channels: textOf(record.channels),
    bitDepth: textOf(record.bit_depth),
    score: formatSoundScore(record),
    sizeBytes: isFiniteNumber(record.size) ? record.size : null,
    tableMetadata,
    tags: splitSoundTags(tableMetadata.tags),
    audioLayout: audioLayoutOf(record.metadata),
    artworkKey: typeof record.artwork_key === 'string' ? record.artwork_key : null,
    hasArtwork: typeof record.has_artwork === 'boolean' ? record.has_artwork : null,
  };
}
