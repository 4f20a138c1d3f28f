// The window events of the audio preview: every owner stops on a suspend, and a stored preview
// volume is announced to the page.
import { emitPageEvent, pageEvents, type PageEventPayloads } from '../../desktopShell/pageEvents';

/** Detail of the preview-volume event: the owner whose volume changed and the new value (0 to 100). */
export type PreviewVolumeChangedDetail = PageEventPayloads[typeof pageEvents.previewVolumeChanged];

/** Asks every preview owner of the page to stop (a plain event without detail). */
export function suspendAudioPreview(): void {
  emitPageEvent(pageEvents.suspendAudioPreview);
}
