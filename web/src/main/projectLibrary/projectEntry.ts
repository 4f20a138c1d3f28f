// A listed record as the page shows it, and the list without repeated paths.
import type { ProjectEntry, ProjectRecord } from './projectLibraryTypes';

const text = (value: string | null | undefined): string => (typeof value === 'string' ? value : '');

const lastPathSegment = (path: string): string => {
  const parts = path.split(/[\\/]/);
  return parts[parts.length - 1] ?? '';
};

const count = (value: number | null | undefined, list: unknown[] | null | undefined): number => {
  if (typeof value === 'number' && Number.isFinite(value)) return value;
  if (Array.isArray(list)) return list.length;
  return 0;
};

const numberOrZero = (value: number | null | undefined): number => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

export function toProjectEntry(record: ProjectRecord): ProjectEntry {
  const path = text(record.path);
  return {
    id: path,
    name: text(record.name) || text(record.filename) || lastPathSegment(path) || path,
    favorite: Boolean(record.favorite),
    folderId: record.folder_id ? record.folder_id : null,
    folderName: text(record.folder_name),
    done: text(record.status).toLowerCase() === 'done',
    health: text(record.health_label) || text(record.health),
    healthCode: text(record.health),
    lastOpened: text(record.last_opened),
    missing: count(record.missing_count, record.missing_media),
    external: count(record.external_count, record.external_media),
    media: numberOrZero(record.media_count),
    tracks: numberOrZero(record.track_count),
    modified: text(record.modified),
    relative: text(record.relative),
    root: text(record.root),
    status: text(record.status),
    tags: Array.isArray(record.tags) && record.tags.length > 0,
    preview: text(record.preview_label) || text(record.preview_status),
    previewStatus: text(record.preview_status),
    previewAudioPath: text(record.preview_audio_path),
    previewDuration: numberOrZero(record.preview_duration),
    previewExportedAt: text(record.preview_exported_at),
    previewManifestPath: text(record.preview_manifest_path),
    type: '',
    daw: '',
    length: '',
    sr: '',
    tempo: '',
  };
}

/** Entries in list order; a later record with a path already seen is dropped. */
export function projectEntriesFromRecords(records: readonly ProjectRecord[]): ProjectEntry[] {
  const seen = new Set<string>();
  const entries: ProjectEntry[] = [];
  for (const record of records) {
    if (seen.has(record.path)) continue;
    seen.add(record.path);
    entries.push(toProjectEntry(record));
  }
  return entries;
}

export function hasProjectPreview(entry: Pick<ProjectEntry, 'previewAudioPath' | 'previewStatus'> | null | undefined): boolean {
  if (!entry || !entry.previewAudioPath) return false;
  const status = entry.previewStatus.trim().toLowerCase();
  return status === 'ready' || status === 'outdated';
}

/** What versions a preview's waveform: its export time, else its manifest path. */
export const projectPreviewVersion = (entry: Pick<ProjectEntry, 'previewExportedAt' | 'previewManifestPath'>): string =>
  entry.previewExportedAt || entry.previewManifestPath || '';
