import { describe, expect, it } from 'vitest';
import { attachmentOf, audioExtensions, extensionOf, isAudioName, maxAttachments, mergeAttachments } from './audioAttachments';

const wav = (index: number) => ({ path: `/sounds/take-${index}.wav` });

describe('audio attachments', () => {
  it('knows 31 audio extensions, case-insensitively, by the last dot', () => {
    expect(audioExtensions).toHaveLength(31);
    expect(new Set(audioExtensions).size).toBe(31);
    expect.soft(isAudioName('Door.Slam.WAV')).toBe(true);
    expect.soft(isAudioName('notes.wav.txt')).toBe(false);
    expect.soft(isAudioName('wav')).toBe(false);
    expect.soft(extensionOf('a.b.FLAC')).toBe('flac');
  });

  it.each([
    [{ path: 'C:\\Takes\\kick.wav' }, { id: 'path:C:\\Takes\\kick.wav', name: 'kick.wav', path: 'C:\\Takes\\kick.wav' }],
    [{ path: '/home/me/snare.aif' }, { id: 'path:/home/me/snare.aif', name: 'snare.aif', path: '/home/me/snare.aif' }],
    [{ file: { name: 'hat.mp3', size: 12, lastModified: 34 } }, { id: 'file:hat.mp3:12:34', name: 'hat.mp3' }],
  ])('names and identifies %j', (source, expected) => {
    expect(attachmentOf(source)).toEqual(expected);
  });

  it('attaches the first 8 of 10 and reports the limit', () => {
    const merged = mergeAttachments([], Array.from({ length: 10 }, (_, index) => wav(index)));
    expect(merged.attachments.map((attachment) => attachment.name)).toEqual(Array.from({ length: maxAttachments }, (_, index) => `take-${index}.wav`));
    expect(merged.refusals).toEqual(['tooMany']);
  });

  it('drops non-audio files with a refusal and keeps the audio ones', () => {
    const merged = mergeAttachments([], [{ path: '/a/readme.txt' }, wav(1)]);
    expect(merged.attachments.map((attachment) => attachment.name)).toEqual(['take-1.wav']);
    expect(merged.refusals).toEqual(['notAudio']);
  });

  it('attaches a file once, whether repeated in the batch or already attached', () => {
    const first = mergeAttachments([], [wav(1), wav(1)]);
    expect(first.attachments).toHaveLength(1);
    const again = mergeAttachments(first.attachments, [wav(1)]);
    expect(again.attachments).toHaveLength(1);
    expect(again.refusals).toEqual([]);
  });

  it('fills only the free places left by earlier attachments', () => {
    const seven = mergeAttachments([], Array.from({ length: 7 }, (_, index) => wav(index))).attachments;
    const merged = mergeAttachments(seven, [wav(7), wav(8)]);
    expect(merged.attachments).toHaveLength(8);
    expect(merged.attachments.at(-1)?.name).toBe('take-7.wav');
    expect(merged.refusals).toEqual(['tooMany']);
  });
});
