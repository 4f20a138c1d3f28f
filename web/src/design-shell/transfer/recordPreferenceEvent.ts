// Preference events of the sound learning: sent in the background, never awaited, failures
// ignored. An event about no sound is not sent.
import { postPreferenceEvent, type PreferenceEvent } from '../chat/personalizationApi';

export type PreferenceAction = 'drag_adopt' | 'selection_drag' | 'similar_seed';

export interface PreferenceEventInput extends PreferenceEvent {
  action: PreferenceAction;
}

const base36Digits = (count: number): string => {
  let text = '';
  for (let i = 0; i < count; i += 1) text += Math.floor(Math.random() * 36).toString(36);
  return text;
};

/** A random UUID, or where there is none the time in base 36, "-" and 8 random base-36 characters. */
export function newClientEventId(): string {
  const crypto = globalThis.crypto as Crypto | undefined;
  if (crypto && typeof crypto.randomUUID === 'function') {
    try {
      return crypto.randomUUID();
    } catch {
      // Not in a secure context: fall through.
    }
  }
  return `${Date.now().toString(36)}-${base36Digits(8)}`;
}

export function recordPreferenceEvent(event: PreferenceEventInput): void {
  if (event.assetIds.length === 0) return;
  const body = { clientEventId: newClientEventId(), ...event };
  void postPreferenceEvent(body).catch(() => undefined);
}
