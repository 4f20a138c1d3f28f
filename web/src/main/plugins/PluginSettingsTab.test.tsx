import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { pageEvents, sidecarJson } from '../../desktopShell';
import { createQueryClient } from '../../design-shell/createQueryClient';
import { picture, pluginRecord } from './pluginRecord.testkit';
import { PluginSettingsTab } from './PluginSettingsTab';
import type { PluginCaptureJobs, PluginPreferences } from './pluginTypes';

vi.mock('../../desktopShell', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../desktopShell')>()),
  sidecarJson: vi.fn(),
}));
const request = vi.mocked(sidecarJson);

let client: QueryClient;
const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
const preferences: PluginPreferences = { instrumentTarget: 'if-needed', hideOfflineHardware: true };
const catalogue = {
  plugins: [
    pluginRecord('a', { format: 'VST3', image: picture('current') }),
    pluginRecord('b', { format: 'CLAP' }),
    pluginRecord('c', { format: 'VST3' }),
  ],
  bridgeReady: true,
};
let jobs: PluginCaptureJobs = { active: null, latest: null };

beforeEach(() => {
  client = createQueryClient();
  jobs = {
    active: null,
    latest: {
      id: 'j',
      status: 'interrupted',
      completed: 1,
      total: 3,
      items: [
        { pluginId: 'a', status: 'ready' },
        { pluginId: 'b', status: 'failed', error: 'Editor crashed' },
        { pluginId: 'c', status: 'waiting_daw' },
      ],
    },
  };
  request.mockReset();
  request.mockImplementation((path: string, options?: { method?: string }) => {
    if (path === '/plugins?includeHidden=true') return Promise.resolve(catalogue);
    if (path === '/plugins/captures' && options?.method === undefined) return Promise.resolve(jobs);
    return Promise.resolve({ id: 'new', status: 'running', completed: 0, total: 2, items: [] });
  });
});
afterEach(() => {
  cleanup();
  client.clear();
});

describe('PluginSettingsTab', () => {
  it('shows coverage, formats, the last capture and its incomplete items', async () => {
    render(<PluginSettingsTab value={preferences} onChange={() => undefined} />, { wrapper });
    await screen.findByText('33%');
    expect(screen.getByText('1 / 3 plugins have a picture')).toBeTruthy();
    expect(screen.getByText('VST3 · CLAP')).toBeTruthy();
    expect(screen.getByText('Last capture: 1 / 3 · Failed 1 · Skipped 0')).toBeTruthy();
    expect(screen.getByText('Failed captures · 1')).toBeTruthy();
    expect(screen.getByText('Editor crashed')).toBeTruthy();
    expect(screen.getByText('Connect REAPER to resume capture.')).toBeTruthy();
  });

  it('captures the builds without a picture and tells the browser', async () => {
    const changed = vi.fn();
    window.addEventListener(pageEvents.pluginsChanged, changed);
    render(<PluginSettingsTab value={preferences} onChange={() => undefined} />, { wrapper });
    await screen.findByText('33%');
    fireEvent.click(screen.getByRole('button', { name: 'Index pictures' }));
    await waitFor(() => expect(changed).toHaveBeenCalledTimes(1));
    const capture = request.mock.calls.find(([path, options]) => path === '/plugins/captures' && options?.method === 'POST');
    expect(JSON.parse(String(capture?.[1]?.body))).toEqual({ pluginIds: ['b', 'c'], force: false });
    window.removeEventListener(pageEvents.pluginsChanged, changed);
  });

  it('shows why a scan could list nothing', async () => {
    const reason = 'Wine is not installed (no /usr/lib/wine/wine64): the plug-in host is a Windows program.';
    request.mockImplementation((path: string, options?: { method?: string }) => {
      if (path === '/plugins/scan') return Promise.resolve({ plugins: [], bridgeReady: true, scan: { status: 'unavailable', reason } });
      if (path === '/plugins?includeHidden=true') return Promise.resolve(catalogue);
      if (path === '/plugins/captures' && options?.method === undefined) return Promise.resolve(jobs);
      return Promise.reject(new Error(`unexpected ${path}`));
    });
    render(<PluginSettingsTab value={preferences} onChange={() => undefined} />, { wrapper });
    await screen.findByText('33%');
    fireEvent.click(screen.getByRole('button', { name: 'Re-scan' }));
    expect((await screen.findByRole('alert')).textContent).toBe(reason);
  });

  it('reports each setting change whole', () => {
    const onChange = vi.fn();
    render(<PluginSettingsTab value={preferences} onChange={onChange} />, { wrapper });
    fireEvent.change(screen.getByRole('combobox'), { target: { value: 'selected-track' } });
    fireEvent.click(screen.getByRole('switch'));
    expect(onChange.mock.calls).toEqual([[{ instrumentTarget: 'selected-track', hideOfflineHardware: true }], [{ instrumentTarget: 'if-needed', hideOfflineHardware: false }]]);
  });
});
