import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { appearanceStorageKey } from './appearance';
import { useFollowedAppearance } from './useFollowedAppearance';

afterEach(() => {
  cleanup();
  localStorage.clear();
});

function Probe() {
  const { theme, accent, density } = useFollowedAppearance();
  return <output>{`${theme} ${accent} ${density}`}</output>;
}

const post = (message: unknown) => {
  const channel = new BroadcastChannel('quillarby:appearance');
  channel.postMessage(message);
  channel.close();
};

describe('useFollowedAppearance', () => {
  it('reads the stored appearance again on a storage event and takes broadcast themes', async () => {
    localStorage.setItem(appearanceStorageKey, '{"theme":"light"}');
    render(<Probe />);
    expect(screen.getByRole('status').textContent).toBe('light null roomy');

    localStorage.setItem(appearanceStorageKey, '{"theme":"dark","accent":"#5A86C8","density":"compact"}');
    act(() => void window.dispatchEvent(new StorageEvent('storage', { key: appearanceStorageKey })));
    expect(screen.getByRole('status').textContent).toBe('dark #5a86c8 compact');

    post({ theme: 'sepia' });
    post({ theme: 'light' });
    await vi.waitFor(() => expect(screen.getByRole('status').textContent).toBe('light #5a86c8 compact'));
  });
});
