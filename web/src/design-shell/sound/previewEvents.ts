// The window events of the audio preview: every owner stops on a suspend, and a stored preview
// volume is announced to the page.

export const suspendAudioPreviewEventName = 'quillarby:suspend-audio-preview';
export const previewVolumeChangedEventName = 'quillarby:preview-volume-changed';

/** Detail of `quillarby:preview-volume-changed`: the owner whose volume changed and the new value (0 to 100). */
export interface PreviewVolumeChangedDetail {
  scope: string;
  value: number;
}

/** Asks every preview owner of the page to stop (a plain event without detail). */
export function suspendAudioPreview(): void {
  window.dispatchEvent(new Event(suspendAudioPreviewEventName));
}
