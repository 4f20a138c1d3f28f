// The entries of an audio device select: the system default first, then a stored device the
// answer no longer lists (so it stays selectable), then the listed devices.
export interface DeviceOption {
  value: string;
  label: string;
}

export function deviceOptions(listed: readonly string[], stored: string, defaultLabel: string): DeviceOption[] {
  const names = stored !== '' && !listed.includes(stored) ? [stored, ...listed] : [...listed];
  return [{ value: '', label: defaultLabel }, ...names.map((name) => ({ value: name, label: name }))];
}

export const fallbackSampleRates: readonly number[] = [44100, 48000, 96000];

/**
 * The sample rates offered: the listed ones (else the fallback), with a stored rate they lack put
 * among them in order, so the select shows the rate that would be saved.
 */
export function sampleRateChoices(listed: readonly number[] | undefined, stored: number): readonly number[] {
  const rates = listed && listed.length > 0 ? listed : fallbackSampleRates;
  return rates.includes(stored) ? rates : [...rates, stored].sort((a, b) => a - b);
}
