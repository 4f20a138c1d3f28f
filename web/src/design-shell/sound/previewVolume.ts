// Each preview owner's volume, 0 to 100, kept in local storage and announced to the page.
import { readLocalStorage, writeLocalStorage } from '../../desktopShell/webStorage';
import { previewVolumeChangedEventName, type PreviewVolumeChangedDetail } from './previewEvents';
import type { AudioPreviewOwner } from './previewClient';

export const defaultPreviewVolume = 100;

/** `quillarby.designShell.soundsVolume` for the sound library, and so on. */
export const previewVolumeStorageKey = (owner: AudioPreviewOwner): string => `quillarby.designShell.${owner}Volume`;

const clampVolume = (value: number): number => Math.min(100, Math.max(0, Math.round(value)));

/** The stored volume, rounded and kept to 0..100; 100 when absent, blank, not a number or unreadable. */
export function readPreviewVolume(owner: AudioPreviewOwner): number {
  const stored = readLocalStorage(previewVolumeStorageKey(owner));
  if (stored === null || stored.trim() === '') return defaultPreviewVolume;
  const value = Number(stored);
  return Number.isFinite(value) ? clampVolume(value) : defaultPreviewVolume;
}

/** Stores the rounded, clamped volume (a storage failure is ignored) and announces it. */
export function writePreviewVolume(owner: AudioPreviewOwner, value: number): void {
  const volume = Number.isFinite(value) ? clampVolume(value) : defaultPreviewVolume;
  writeLocalStorage(previewVolumeStorageKey(owner), String(volume));
  const detail: PreviewVolumeChangedDetail = { scope: owner, value: volume };
  window.dispatchEvent(new CustomEvent(previewVolumeChangedEventName, { detail }));
}
