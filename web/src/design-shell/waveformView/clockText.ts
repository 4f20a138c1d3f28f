// Clock texts of the waveform views and the sound tables.

const twoDigits = (value: number): string => String(value).padStart(2, '0');

/** "mm:ss.hh", every part truncated; "00:00.00" for negative or non-finite input. */
export function formatClock(seconds: number): string {
  const safe = Number.isFinite(seconds) && seconds > 0 ? seconds : 0;
  const hundredths = Math.floor(safe * 100 + 1e-6);
  const minutes = Math.floor(hundredths / 6000);
  const wholeSeconds = Math.floor((hundredths % 6000) / 100);
  return `${twoDigits(minutes)}:${twoDigits(wholeSeconds)}.${twoDigits(hundredths % 100)}`;
}

/** "m:ss", truncated; empty for 0, less or non-finite input. */
export function formatMinutesSeconds(seconds: number): string {
  if (!Number.isFinite(seconds) || seconds <= 0) return '';
  const whole = Math.floor(seconds);
  return `${Math.floor(whole / 60)}:${twoDigits(whole % 60)}`;
}
