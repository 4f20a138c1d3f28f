// The project library's records as the sidecar sends them, and the page's entries built from them.

export interface ProjectFolder {
  id: string;
  name: string;
}

export interface ProjectLibrarySettings {
  roots: string[];
  recursive?: boolean;
  sortBy?: string;
  watchFolder?: boolean;
  projectFolders?: ProjectFolder[];
}

/** One project as listed; only these fields are read, each may be missing. */
export interface ProjectRecord {
  path: string;
  name?: string | null;
  filename?: string | null;
  favorite?: boolean | null;
  folder_id?: string | null;
  folder_name?: string | null;
  status?: string | null;
  health?: string | null;
  health_label?: string | null;
  last_opened?: string | null;
  missing_count?: number | null;
  missing_media?: unknown[] | null;
  external_count?: number | null;
  external_media?: unknown[] | null;
  media_count?: number | null;
  track_count?: number | null;
  modified?: string | null;
  relative?: string | null;
  root?: string | null;
  tags?: unknown[] | null;
  preview_label?: string | null;
  preview_status?: string | null;
  preview_audio_path?: string | null;
  preview_duration?: number | null;
  preview_exported_at?: string | null;
  preview_manifest_path?: string | null;
}

export interface ProjectEntry {
  id: string;
  name: string;
  favorite: boolean;
  folderId: string | null;
  folderName: string;
  done: boolean;
  health: string;
  healthCode: string;
  lastOpened: string;
  missing: number;
  external: number;
  media: number;
  tracks: number;
  modified: string;
  relative: string;
  root: string;
  status: string;
  tags: boolean;
  preview: string;
  previewStatus: string;
  previewAudioPath: string;
  previewDuration: number;
  previewExportedAt: string;
  previewManifestPath: string;
  /** The records carry no such data: always empty. */
  type: string;
  daw: string;
  length: string;
  sr: string;
  tempo: string;
}

export interface ProjectListParams {
  q: string;
  sortBy: string;
}

export interface ProjectListAnswer {
  projects: ProjectRecord[];
}

export interface ProjectWatchStatus {
  revision: unknown;
}

export interface ProjectAnswer {
  project?: ProjectRecord | null;
}

export interface ProjectFolderAnswer {
  folder: ProjectFolder;
}

export interface ProjectSelectionLoad {
  path: string;
  audioStart: number;
  audioEnd: number;
  preRoll: number;
}
