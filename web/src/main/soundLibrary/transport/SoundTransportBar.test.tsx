import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { CommandProvider } from '../../../design-shell/commands/CommandProvider';
import { LanguageProvider, langStorageKey } from '../../../desktopShell';
import { SoundTransportBar } from './SoundTransportBar';
import type { SoundTransport } from './useSoundTransportPlayer';

afterEach(() => {
  cleanup();
  localStorage.clear();
});

const transport = { speed: 50, volume: 100, reverse: false, mono: true, setSpeed: () => {}, commitSpeed: () => {}, setVolume: () => {}, commitVolume: () => {} } as unknown as SoundTransport;

describe('transport bar', () => {
  it.each([
    ['en', 'Reverse', 'Mono'],
    ['zh', '反向', '单声道'],
  ])('labels the reverse and mono checks in %s', (lang, reverse, mono) => {
    localStorage.setItem(langStorageKey, lang);
    render(
      <LanguageProvider>
        <CommandProvider activeModule="sound_library" preferencesOpen={false}>
          <SoundTransportBar transport={transport} />
        </CommandProvider>
      </LanguageProvider>,
    );
    expect((screen.getByRole('checkbox', { name: reverse }) as HTMLInputElement).checked).toBe(false);
    expect((screen.getByRole('checkbox', { name: mono }) as HTMLInputElement).checked).toBe(true);
  });
});
