// What the update client needs of an updater: a check that may offer a release, and on the offered
// release a download with progress events, an install and the release of its handle.

export type UpdateDownloadEvent =
  | { event: 'Started'; data: { contentLength?: number } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' };

export interface UpdateHandle {
  /** The release's version as published (0.1.8-beta.1). */
  readonly version: string;
  download(onEvent: (event: UpdateDownloadEvent) => void, timeoutMs: number): Promise<void>;
  install(): Promise<void>;
  release(): Promise<void>;
}

export interface Updater {
  /** Resolves with the offered release, or null when there is none. */
  check(timeoutMs: number): Promise<UpdateHandle | null>;
}
