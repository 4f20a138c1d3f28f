// The audio files a chat message may carry: which files count as audio, how an attachment is
// named and identified, and how a batch of new files joins the ones already attached.

export const maxAttachments = 8;

export const audioExtensions = [
  'wav', 'wave', 'bwf', 'rf64', 'w64', 'aif', 'aiff', 'aifc', 'caf', 'flac', 'au', 'snd', 'mp1', 'mp2', 'mp3', 'aac',
  'adts', 'm4a', 'alac', 'ogg', 'oga', 'opus', 'wma', 'asf', 'ac3', 'eac3', 'mka', 'webm', 'ape', 'wv', 'amr',
] as const;

const audioExtensionSet: ReadonlySet<string> = new Set(audioExtensions);

export interface AudioAttachment {
  id: string;
  name: string;
  path?: string;
}

/** A file as the sources give it: a path from the host, or a browser file. */
export type AttachmentSource = { path: string } | { file: Pick<File, 'name' | 'size' | 'lastModified'> };

const lastSegment = (path: string): string => path.split(/[/\\]/).pop() ?? path;

/** The text after the last dot, lower-cased; empty without a dot. */
export function extensionOf(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot < 0 ? '' : name.slice(dot + 1).toLowerCase();
}

export const isAudioName = (name: string): boolean => audioExtensionSet.has(extensionOf(name));

export function attachmentOf(source: AttachmentSource): AudioAttachment {
  if ('path' in source) return { id: `path:${source.path}`, name: lastSegment(source.path), path: source.path };
  const { name, size, lastModified } = source.file;
  return { id: `file:${name}:${size}:${lastModified}`, name };
}

export type AttachmentRefusal = 'notAudio' | 'tooMany';

export interface MergedAttachments {
  attachments: AudioAttachment[];
  refusals: AttachmentRefusal[];
}

/**
 * Non-audio entries are dropped (refusal "notAudio"), entries already attached or repeated in the
 * batch are dropped silently, and past the free places only the first ones are kept ("tooMany").
 */
export function mergeAttachments(current: readonly AudioAttachment[], sources: readonly AttachmentSource[]): MergedAttachments {
  const refusals: AttachmentRefusal[] = [];
  const candidates = sources.map(attachmentOf);
  const audio = candidates.filter((candidate) => isAudioName(candidate.name));
  if (audio.length < candidates.length) refusals.push('notAudio');
  const seen = new Set(current.map((attachment) => attachment.id));
  const fresh: AudioAttachment[] = [];
  for (const candidate of audio) {
    if (seen.has(candidate.id)) continue;
    seen.add(candidate.id);
    fresh.push(candidate);
  }
  const free = Math.max(0, maxAttachments - current.length);
  if (fresh.length > free) refusals.push('tooMany');
  return { attachments: [...current, ...fresh.slice(0, free)], refusals };
}
