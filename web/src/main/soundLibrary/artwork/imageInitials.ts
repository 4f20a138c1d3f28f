// The letters shown in place of a sound's missing picture.

/** First letters of the first two words of the name (without extension), upper case; "NO IMAGE" when none. */
export function imageInitials(name: string | null | undefined): string {
  const stem = String(name ?? '').replace(/\.[^.\s]+$/, '').trim();
  const words = stem.split(/[\s_.-]+/).filter((word) => word.length > 0);
  const initials = words
    .slice(0, 2)
    .map((word) => Array.from(word)[0] ?? '')
    .join('')
    .toUpperCase();
  return initials || 'NO IMAGE';
}
